// What the session lock's system calls offer the rest of LibraryLock (one file per
// target in src/system/: LockFile_posix.cpp, LockFile_win32.cpp).
#pragma once

#include <cstdint>
#include <string>

namespace kvhost::lock {

enum class Outcome { Taken, Busy, NoLockFile };

// Opens and locks the lock file at `path`, makes it readable to everyone (so that
// sessions of other users see it held, whatever this one's umask; on Windows the file
// takes its folder's access list, as every file there) and writes this process's
// record into it (LockRecord.h). A
// lock file this process may not write is locked through a descriptor opened for
// reading, which every session honours as well; a lock that is held but whose file
// takes no record (a full disk) is held all the same. Busy while another process
// holds it, with the process id its file names when that is surely the running
// holder. On Taken, `leftBehind` tells whether the file was there already (a session
// that ended without removing it), and `holder` names the process that file names,
// when that is surely a process that has ended. NoLockFile, with the reason, when no
// lock can be held at `path` at all.
Outcome Lock(const std::string& path, intptr_t* handle, bool* leftBehind, std::string* holder, std::string* reason);
// Whether the lock file at `path` is still the file `handle` locks: false once it was
// removed, or another file took its place (a clean-up, a second session after that).
bool IsStillHeld(const std::string& path, intptr_t handle);
// Removes the lock file, while it is still the one `handle` locks, and lets go of the
// lock.
void Unlock(const std::string& path, intptr_t handle);

// Whether a session holds the lock file at `path` (false when there is none, or its
// place holds no file a session could lock), with the process id its file names in
// `holder` when that is surely the running holder. A lock file that cannot be opened
// to ask counts as held, with the reason in `unreadable`.
bool IsHeld(const std::string& path, std::string* holder, std::string* unreadable);

} // namespace kvhost::lock
