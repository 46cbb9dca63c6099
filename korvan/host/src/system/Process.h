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

} // namespace kvhost
