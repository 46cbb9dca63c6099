// Windows cannot copy a running process: no copy is made, and the tests that need one
// skip on CanFork() before they ask for it.
#include "ChildProcess.h"

namespace kvtest {

bool CanFork()
{
    return false;
}

long StartChild(const std::function<int()>&)
{
    return -1;
}

bool WaitForChild(long, ChildEnd*)
{
    return false;
}

std::string EndedProcessId()
{
    return {};
}

std::string ParentProcessId()
{
    return {};
}

} // namespace kvtest
