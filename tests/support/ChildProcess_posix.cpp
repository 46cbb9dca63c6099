/*
 * Forks the test process and collects the copies with waitpid, so that a crash in a copy leaves
 * the tests running.
 */
#include "ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

namespace kvtest {

bool CanFork()
{
    return true;
}

long StartChild(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    // _exit skips exit handlers and stream flushing, so output buffered before the fork is not
    // written twice.
    if (child == 0)
        ::_exit(body());
    return child;
}

bool WaitForChild(long child, ChildEnd* end)
{
    int status = 0;
    if (::waitpid(static_cast<pid_t>(child), &status, 0) != child)
        return false;
    end->exited = WIFEXITED(status);
    // A copy ended by a signal has no exit code and reports -1.
    end->code = end->exited ? WEXITSTATUS(status) : -1;
    return true;
}

std::string EndedProcessId()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return std::to_string(child);
}

std::string ParentProcessId()
{
    return std::to_string(::getppid());
}

} // namespace kvtest
