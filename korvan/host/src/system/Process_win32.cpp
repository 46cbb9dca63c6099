// Whole-file reads on Windows, and the processes that wrote temporary files. Paths are
// UTF-8 in the host and UTF-16 on disk.
#include <windows.h>

#include <string>

#include "kvhost/part/LibPartFile.h"
#include "kvplatform/IO.h"
#include "part/FileIOShared.h"
#include "part/SystemError.h"

namespace kvhost {

long ThisProcessId() { return long(GetCurrentProcessId()); }

bool ProcessHasEnded(long id)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(id));
    if (process == nullptr)
        return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error)
{
    HANDLE file = CreateFileW(IO::PathFromUtf8(path).wstring().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = path + ": cannot open (" + SystemErrorText(GetLastError()) + ")";
        return false;
    }
    std::vector<uint8_t> read;
    uint8_t buffer[65536];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &n, nullptr)) {
            *error = path + ": cannot read (" + SystemErrorText(GetLastError()) + ")";
            CloseHandle(file);
            return false;
        }
        if (n == 0)
            break;
        read.insert(read.end(), buffer, buffer + n);
    }
    CloseHandle(file);
    *bytes = std::move(read);
    return true;
}

} // namespace kvhost
