/*
 * Tests for a process by sending signal 0, which delivers nothing.
 */
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "system/Process.h"

namespace kvhost {

long ThisProcessId() { return long(::getpid()); }

bool ProcessHasEnded(long id)
{
    // Ids of 0 or less would address process groups, so they never reach kill.
    return id <= 0 || id != long(pid_t(id)) || (::kill(pid_t(id), 0) != 0 && errno == ESRCH);
}

} // namespace kvhost
