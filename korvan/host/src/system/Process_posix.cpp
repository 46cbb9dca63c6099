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

// The stat file of a process's main thread, which holds the process's start as its
// own stat file does. A user-mode emulator answers a process's reads of its own stat
// file (/proc/self/stat, /proc/ID/stat) itself, with a start of its own counting, and
// not those of its task entries: read so, the start is the kernel's for every reader.
std::string MainThreadStatOf(long id)
{
    const std::string number = std::to_string(id);
    return "/proc/" + number + "/task/" + number + "/stat";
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
    // Ids of 0 or less would address process groups, so they never reach kill.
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
    return StartIn(MainThreadStatOf(id));
}

std::string ThisProcessStart() { return StartIn(MainThreadStatOf(::getpid())); }

} // namespace kvhost
