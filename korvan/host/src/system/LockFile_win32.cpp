// The session lock on Windows: the lock file opened for this process alone to write
// (others may read it) while the session runs; a file it may not write, opened for
// this process alone. A process that ends without removing it
// leaves the file, whose holder the next session names as it takes it over.
#include <windows.h>

#include <string>

#include "kvhost/system/LockFile.h"
#include "kvplatform/IO.h"
#include "system/LockRecord.h"
#include "system/SystemError.h"

namespace kvhost::lock {

namespace {

// Empty when the file cannot be read.
std::string RecordOf(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::string();
    std::string record(kRecordLimit, '\0');
    DWORD n = 0;
    if (!ReadFile(file, record.data(), DWORD(record.size()), &n, nullptr))
        n = 0;
    CloseHandle(file);
    record.resize(n);
    return record;
}

// Opened for this process alone to write; a file it may not write is opened for
// reading with no sharing at all, which keeps every other session out as well.
HANDLE OpenLockFile(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED)
        file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    return file;
}

// Which file a handle has open: its volume and file id.
bool IdentityOf(HANDLE file, BY_HANDLE_FILE_INFORMATION* info)
{
    return GetFileInformationByHandle(file, info) != 0;
}

} // namespace

Outcome Lock(const std::string& path, intptr_t* handle, bool* leftBehind, std::string* holder, std::string* reason)
{
    const std::wstring wide = IO::PathFromUtf8(path).wstring();
    const std::string left = RecordOf(wide);
    HANDLE file = OpenLockFile(wide);
    if (file == INVALID_HANDLE_VALUE) {
        const std::error_code fault = LastSystemError();
        if (fault.value() == ERROR_SHARING_VIOLATION) {
            *holder = RunningHolder(left);
            return Outcome::Busy;
        }
        *reason = SystemErrorText(fault);
        return Outcome::NoLockFile;
    }
    *leftBehind = GetLastError() == ERROR_ALREADY_EXISTS || GetFileSize(file, nullptr) != 0;
    if (*leftBehind)
        *holder = EndedHolder(left);
    // The record over the old one first, then the rest cut off: on a full disk the old
    // file's space still takes it. A lock whose file takes no record is held all the same.
    const std::string mine = ThisSessionsRecord();
    DWORD written = 0;
    if (WriteFile(file, mine.data(), DWORD(mine.size()), &written, nullptr) && written == mine.size())
        SetEndOfFile(file);
    *handle = reinterpret_cast<intptr_t>(file);
    return Outcome::Taken;
}

bool IsStillHeld(const std::string& path, intptr_t handle)
{
    // Opened for its attributes only, which the lock's own sharing does not refuse; a
    // file that was deleted meanwhile cannot be opened at all.
    HANDLE named = CreateFileW(IO::PathFromUtf8(path).wstring().c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (named == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION held{}, found{};
    const bool same = IdentityOf(reinterpret_cast<HANDLE>(handle), &held) && IdentityOf(named, &found) &&
                      held.dwVolumeSerialNumber == found.dwVolumeSerialNumber &&
                      held.nFileIndexHigh == found.nFileIndexHigh && held.nFileIndexLow == found.nFileIndexLow;
    CloseHandle(named);
    return same;
}

void Unlock(const std::string& path, intptr_t handle)
{
    // While it is open, so nobody takes the lock of a file that is going; never another's.
    if (IsStillHeld(path, handle))
        DeleteFileW(IO::PathFromUtf8(path).wstring().c_str());
    CloseHandle(reinterpret_cast<HANDLE>(handle));
}

bool IsHeld(const std::string& path, std::string* holder, std::string* unreadable)
{
    // Refused while a holder has it open to write (or, opened for reading, to nobody).
    const std::wstring wide = IO::PathFromUtf8(path).wstring();
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return false;
    }
    const std::error_code fault = LastSystemError();
    if (fault.value() == ERROR_SHARING_VIOLATION) {
        *holder = RunningHolder(RecordOf(wide));
        return true;
    }
    // A file there that cannot be opened might be held. None there, a folder (refused
    // to a plain open), or a place this process cannot look at is no lock.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    *unreadable = SystemErrorText(fault);
    return true;
}

} // namespace kvhost::lock
