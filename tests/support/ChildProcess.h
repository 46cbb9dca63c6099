// Copies of the test process, for tests that let a flow crash in one (fork). Windows
// has no fork: there CanFork() is false and a test that needs a copy skips.
#pragma once

#include <functional>
#include <string>

namespace kvtest {

// Whether this system can copy the running process.
bool CanFork();

// Starts a copy of this process that runs `body` and ends with its return value, no
// clean-up done; returns the copy's process id (negative when none was made).
long StartChild(const std::function<int()>& body);

// How a copy ended: through exit, and with which code.
struct ChildEnd {
    bool exited = false;
    int code = -1;
};

// Waits for the copy `child` to end; false when it cannot be waited for.
bool WaitForChild(long child, ChildEnd* end);

// The id of a process that has ended: a copy made and waited for.
std::string EndedProcessId();

// The id of a process that is running and is not this one: this one's parent.
std::string ParentProcessId();

} // namespace kvtest
