// What the whole-file reads and crash-safe writes of both targets share (FileSystem.cpp);
// the system calls themselves are in FileSystem_posix.cpp and FileSystem_win32.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kvhost/system/FileSystem.h"

namespace kvhost {

// A new name beside `path` for the temporary file of a write:
// <file>.tmp-<process id>-<random number>.
std::string TemporaryPathFor(const std::string& path);

// Runs the test hook of SetBeforeRenameHook, if one is set.
void RunBeforeRenameHook(const std::string& path);
// The error number the test hook of SetWriteFaultHook injects into the write of
// `path`, 0 for none.
int InjectedWriteFault(const std::string& path);
// The error number the test hook of SetFolderFlushFaultHook injects into the flush of
// the folder of `path` after its rename, 0 for none.
int InjectedFolderFlushFault(const std::string& path);

// One read from the open file into `buffer`, at most `size` bytes: how many it read, 0 at
// the end, -1 when the system refused it.
using ReadSome = std::function<int64_t(uint8_t* buffer, size_t size)>;
// What ReadFileStart reads from the file at `path`, open, of `fileSize` bytes when it was
// opened, once the system's calls are behind `readSome`.
bool ReadOpenFile(const std::string& path, uint64_t fileSize, uint64_t limit, const ReadOnTo& readOn,
                  const ReadSome& readSome, std::vector<uint8_t>* bytes, std::string* error);

} // namespace kvhost
