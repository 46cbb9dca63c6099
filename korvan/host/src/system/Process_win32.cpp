#include <windows.h>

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
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

} // namespace kvhost
