// What a session writes into its lock file, and whom a lock file surely names. Shared
// by LockFile_posix.cpp and LockFile_win32.cpp.
//
// The file's first line is the session's process id, all that older files hold; the
// next two say where that id means this process (the machine's boot and the pid
// namespace, or the computer) and when it started, so that an id of another machine
// or namespace, or of a process that ended and whose id was given again, names nobody.
#pragma once

#include <cstddef>
#include <string>

namespace kvhost::lock {

// More than any record takes: what a lock file holds beyond it is not read.
constexpr size_t kRecordLimit = 256;

// This process's record, as its lock file holds it.
std::string ThisSessionsRecord();
// The process id a lock file's text names, when that process surely runs and is the
// one that wrote it; empty otherwise.
std::string RunningHolder(const std::string& record);
// The process id a lock file's text names, when that process is surely one of this
// machine and namespace that has ended; empty otherwise.
std::string EndedHolder(const std::string& record);

} // namespace kvhost::lock
