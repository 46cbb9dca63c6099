// Processes by their system id: this one, and whether another still runs. The id
// names the maker of a temporary file and the holder of a library's lock file. One
// file per target: Process_posix.cpp, Process_win32.cpp.
#pragma once

#include <string>

namespace kvhost {

long ThisProcessId();
// True when no process `id` runs any more; an id no process can have counts as ended.
bool ProcessHasEnded(long id);
// The same for an id as a file names it, in decimal digits.
bool ProcessHasEnded(const std::string& id);

// Where process ids mean the processes this one sees: the machine's boot and this
// process's pid namespace (Linux), the computer (Windows). Empty when it cannot be told.
std::string ProcessIdPlace();
// When process `id` of that place started, in the system's own count; empty when no
// such process runs or this one cannot ask. ThisProcessStart(): this process's.
std::string ProcessStart(long id);
std::string ThisProcessStart();

} // namespace kvhost
