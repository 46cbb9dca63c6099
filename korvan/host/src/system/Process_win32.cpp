/*
 * Answers questions about a process by opening a handle to its id with only the access the
 * question needs, and closing it before returning.
 */
#include <windows.h>

#include <string>

#include "system/Process.h"

namespace kvhost {

long ThisProcessId() { return long(GetCurrentProcessId()); }

// A process this one may not open still runs.
bool ProcessHasEnded(long id)
{
    if (id <= 0)
        return true;
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(id));
    if (process == nullptr)
        return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
    // A process handle becomes signalled when the process ends; the zero timeout asks without
    // waiting for that.
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

std::string ProcessIdPlace()
{
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    // Goes in as the buffer's size and comes back as the name's length without its terminator.
    DWORD size = sizeof name;
    return GetComputerNameA(name, &size) ? std::string(name, size) : std::string();
}

// Its creation time, which no other process of this computer shares with it.
std::string ProcessStart(long id)
{
    if (id <= 0)
        return std::string();
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(id));
    if (process == nullptr)
        return std::string();
    FILETIME created{}, exited{}, kernel{}, user{};
    DWORD exitCode = 0;
    // An ended process can still be opened while a handle to it remains, so its exit code is
    // checked too.
    const bool running = GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE &&
                         GetProcessTimes(process, &created, &exited, &kernel, &user);
    CloseHandle(process);
    // The two 32-bit halves form one count: high 1 and low 5 give 4294967301.
    return running ? std::to_string((uint64_t(created.dwHighDateTime) << 32) | created.dwLowDateTime) : std::string();
}

std::string ThisProcessStart() { return ProcessStart(ThisProcessId()); }

} // namespace kvhost
