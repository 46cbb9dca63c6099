// Folders as the file system knows them, whatever path reaches them, for the overlap
// test of the session lock (one file per target in src/system/:
// FolderIdentity_posix.cpp, FolderIdentity_win32.cpp).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace kvhost::lock {

// Device and inode (POSIX), volume serial number and file id (Windows).
struct FolderId {
    uint64_t volume = 0, file = 0;
    bool operator==(const FolderId& other) const { return volume == other.volume && file == other.file; }
    bool operator<(const FolderId& other) const
    {
        return volume < other.volume || (volume == other.volume && file < other.file);
    }
};

// False when `folder` cannot be asked (it is not there, or may not be looked at).
bool IdentityOf(const std::filesystem::path& folder, FolderId* id);

// The other paths, without links, at which the system shows the folder at `real` (a
// path without links): through other mounts of its file system (a bind mount of it or
// of a folder above it), or, where a drive or share stands for it, the folder itself
// (Windows). Walking up from each of them meets every folder it lies inside.
std::vector<std::filesystem::path> OtherPlacesOf(const std::filesystem::path& real);

} // namespace kvhost::lock
