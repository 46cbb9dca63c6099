#include <windows.h>

#include <string>

#include "kvplatform/IO.h"

namespace IO {
namespace {

// The file's attributes, INVALID_FILE_ATTRIBUTES when it does not exist or cannot be
// examined. Paths are UTF-16 on disk.
DWORD Attributes(const std::filesystem::path& path)
{
    return GetFileAttributesW(path.c_str());
}

// A file is write-protected by its read-only attribute, as the library author set it;
// it is rewritten through a temporary file beside it, so its folder must take new
// files too.
bool MayWrite(const std::filesystem::path& path, DWORD attributes)
{
    return (attributes & FILE_ATTRIBUTE_READONLY) == 0 &&
           IsFolderWriteable(Location::FromPath(Utf8FromPath(path.parent_path())));
}

bool folderProbesAllowed = true;

} // namespace

void AllowFolderProbes(bool allow)
{
    folderProbesAllowed = allow;
}

// A folder's read-only attribute does not keep files out of it on Windows: the system
// is asked by making a file there, which goes again when it is closed.
bool IsFolderWriteable(const Location& folder)
{
    const std::filesystem::path path = PathFromUtf8(folder.IsEmpty() ? "." : folder.GetPath());
    const DWORD attributes = Attributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return false;
    if (!folderProbesAllowed)
        return true;
    const std::filesystem::path probe =
        path / (L".kvplatform-probe-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount()));
    HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_EXISTS;
    CloseHandle(file);
    return true;
}

File::File(const Location& location, OnNotFound mode) : location_(location)
{
    if (mode == Create && !location_.IsEmpty()) {
        HANDLE file = CreateFileW(PathFromUtf8(location_.GetPath()).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
    }
}

int32_t File::IsWriteProtected(bool* isProtected) const
{
    const std::filesystem::path path = PathFromUtf8(location_.GetPath());
    const DWORD attributes = location_.IsEmpty() ? INVALID_FILE_ATTRIBUTES : Attributes(path);
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (isProtected != nullptr)
        *isProtected = exists && !MayWrite(path, attributes);
    return exists ? 0 : kIOErrNotFound;
}

bool File::IsWriteable() const
{
    const std::filesystem::path path = PathFromUtf8(location_.GetPath());
    const DWORD attributes = location_.IsEmpty() ? INVALID_FILE_ATTRIBUTES : Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && MayWrite(path, attributes);
}

} // namespace IO
