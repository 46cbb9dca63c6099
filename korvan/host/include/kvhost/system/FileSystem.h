// The host's file system seam: whole-file reads and writes, crash-safe ones among them, the same on both
// targets. One file per target holds the system calls: FileSystem_posix.cpp,
// FileSystem_win32.cpp; FileSystem.cpp what they share. A refusal names the file and
// the system's reason: "<path>: <what> (<reason>)".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kvhost {

// Writes to a temporary file beside `path`, flushes it to disk and renames it into
// place, so a crash leaves either the old file or the new one. A file written again
// keeps its permissions, and its owner and group where the system allows it. A
// refusal names the file and the system's reason.
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);
// Whether `path` is a temporary file that WriteFileAtomically left beside a part file
// (.qbm) when its process ended before the rename: it has a temporary's name, and the
// process that made it is gone or is this one (which loads no library while it
// writes). The old part file beside it is intact; the temporary only takes room.
bool IsLeftoverTemporary(const std::string& path);
// Whether a write at `path` would meet write protection, as far as the system tells
// without writing anything: the file's permissions for this process, and those of the
// folder that would take its temporary (the nearest folder above that exists, for a
// file not there yet). Windows shows whether a folder takes new files only to a file
// made in it, so there a folder counts as open. For a dry run, which makes no file.
bool SeemsWriteProtected(const std::string& path);
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error);
// What a reader makes of a file's start (`start`, of a file of `size` bytes when it was
// opened): how many bytes in all to read on to, on the same open file; no more than the
// start to stop there.
using ReadOnTo = std::function<uint64_t(const std::vector<uint8_t>& start, uint64_t size)>;
// The first `limit` bytes of the file at `path`, all of a shorter one, and in `size`
// (where given) the file's size when it was opened: a reader can judge a file by its
// start before it spends memory on the rest, and with `readOn` read the rest without
// opening it again. A folder is refused as "cannot open (Is a directory)".
bool ReadFileStart(const std::string& path, uint64_t limit, std::vector<uint8_t>* bytes, uint64_t* size,
                   std::string* error, const ReadOnTo& readOn = nullptr);
// Writes `bytes` to the file at `path` in place, made or emptied first: for what is no
// part of a library (a report), and for what is no plain file (a pipe, a terminal).
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

} // namespace kvhost
