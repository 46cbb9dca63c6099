// What the session lock's system calls offer the rest of LibraryLock (one file per
// target: LibraryLock_posix.cpp, LibraryLock_win32.cpp).
#pragma once

#include <cstdint>
#include <string>

namespace kvhost::lock {

enum class Outcome { Taken, Busy, NoLockFile };

// Opens and locks the lock file at `path` and writes this process's id into it. Busy,
// with the holder's process id when it names one, while another process holds it.
// `holder` also names a process that ended without removing the file.
Outcome Lock(const std::string& path, intptr_t* handle, std::string* holder, std::string* reason);
// Removes the lock file and lets go of the lock.
void Unlock(const std::string& path, intptr_t handle);

} // namespace kvhost::lock
