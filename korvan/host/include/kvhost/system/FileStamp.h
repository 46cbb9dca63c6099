// What tells one state of a file on disk from another: which file it is and how long
// it is and when it was last written. A part file that an author rebuilt, an editor
// saved or a restore put back since the host read it has another stamp. One file per
// target: FileStamp_posix.cpp (device, inode, size, modification time),
// FileStamp_win32.cpp (volume, file id, size, last-write time).
#pragma once

#include <cstdint>
#include <string>

namespace kvhost {

struct FileStamp {
    uint64_t volume = 0;
    uint64_t file = 0;
    uint64_t size = 0;
    int64_t written = 0;  // in the system's own unit

    bool operator==(const FileStamp& other) const
    {
        return volume == other.volume && file == other.file && size == other.size && written == other.written;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

// The stamp of the file at `path` (UTF-8; links followed); false when there is no
// file there or the system cannot say.
bool StampOf(const std::string& path, FileStamp* stamp);

} // namespace kvhost
