// The session lock on Windows: the lock file opened for this process alone to write
// (others may read it) while the session runs. A process that ends without removing it
// leaves the file, whose holder the next session names as it takes it over.
#include <windows.h>

#include <string>

#include "kvplatform/IO.h"
#include "library/LockFile.h"
#include "part/SystemError.h"

namespace kvhost::lock {

namespace {

// The process id a lock file names; empty when it names none or cannot be read.
std::string HolderOf(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::string();
    char text[24] = {};
    DWORD n = 0;
    const bool read = ReadFile(file, text, sizeof text - 1, &n, nullptr);
    CloseHandle(file);
    size_t digits = 0;
    while (read && digits < n && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    return std::string(text, digits);
}

} // namespace

Outcome Lock(const std::string& path, intptr_t* handle, std::string* holder, std::string* reason)
{
    const std::wstring wide = IO::PathFromUtf8(path).wstring();
    const std::string left = HolderOf(wide);
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_SHARING_VIOLATION) {
            *holder = left;
            return Outcome::Busy;
        }
        *reason = SystemErrorText(code);
        return Outcome::NoLockFile;
    }
    *holder = GetLastError() == ERROR_ALREADY_EXISTS ? left : std::string();
    const std::string mine = std::to_string(GetCurrentProcessId()) + "\n";
    DWORD written = 0;
    if (!SetEndOfFile(file) || !WriteFile(file, mine.data(), DWORD(mine.size()), &written, nullptr) ||
        written != mine.size()) {
        *reason = SystemErrorText(GetLastError());
        CloseHandle(file);
        return Outcome::NoLockFile;
    }
    *handle = reinterpret_cast<intptr_t>(file);
    return Outcome::Taken;
}

void Unlock(const std::string& path, intptr_t handle)
{
    // While it is open, so nobody takes the lock of a file that is going.
    DeleteFileW(IO::PathFromUtf8(path).wstring().c_str());
    CloseHandle(reinterpret_cast<HANDLE>(handle));
}

} // namespace kvhost::lock
