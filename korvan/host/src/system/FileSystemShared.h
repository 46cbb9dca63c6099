// What the whole-file reads and crash-safe writes of both targets share (FileSystem.cpp);
// the system calls themselves are in FileSystem_posix.cpp and FileSystem_win32.cpp.
#pragma once

#include <string>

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

} // namespace kvhost
