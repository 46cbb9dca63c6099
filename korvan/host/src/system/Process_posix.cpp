#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "system/Process.h"

namespace kvhost {

namespace {

std::string FirstLineOf(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Field 22 of a process's stat file: its start, in clock ticks since the boot. The
// name before it is in parentheses and may hold anything, spaces and parentheses too.
std::string StartIn(const std::string& statFile)
{
    const std::string stat = FirstLineOf(statFile);
    const size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos)
        return std::string();
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string field;
    for (int number = 3; number <= 22; ++number) {
        if (!(fields >> field))
            return std::string();
    }
    return field.find_first_not_of("0123456789") == std::string::npos ? field : std::string();
}

// Whether /proc shows this process's pid namespace: inside a namespace of its own
// with the outer /proc, its numbers are the outer ids.
bool ProcShowsThisNamespace()
{
    char self[24] = {};
    const ssize_t n = ::readlink("/proc/self", self, sizeof self - 1);
    return n > 0 && std::string(self, size_t(n)) == std::to_string(::getpid());
}

} // namespace

long ThisProcessId() { return long(::getpid()); }

bool ProcessHasEnded(long id)
{
    return id <= 0 || id != long(pid_t(id)) || (::kill(pid_t(id), 0) != 0 && errno == ESRCH);
}

std::string ProcessIdPlace()
{
    const std::string boot = FirstLineOf("/proc/sys/kernel/random/boot_id");
    char space[64] = {};
    const ssize_t n = ::readlink("/proc/self/ns/pid", space, sizeof space - 1);
    return boot.empty() || n <= 0 ? std::string() : boot + " " + std::string(space, size_t(n));
}

std::string ProcessStart(long id)
{
    if (ProcessHasEnded(id) || !ProcShowsThisNamespace())
        return std::string();
    return StartIn("/proc/" + std::to_string(id) + "/stat");
}

// Read from the main thread's task entry, which holds the same start as the process's
// own stat file: a user-mode emulator answers /proc/self/stat itself, with a start of
// its own counting, while another process reading /proc/ID/stat sees the kernel's.
std::string ThisProcessStart()
{
    return StartIn("/proc/self/task/" + std::to_string(::getpid()) + "/stat");
}

} // namespace kvhost
