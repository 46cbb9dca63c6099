#include <windows.h>

#include "kvplatform/IO.h"

namespace IO {
namespace {

// The file's attributes, INVALID_FILE_ATTRIBUTES when it does not exist or cannot be
// examined. Paths are UTF-16 on disk.
DWORD Attributes(const Location& location)
{
    if (location.IsEmpty())
        return INVALID_FILE_ATTRIBUTES;
    return GetFileAttributesW(PathFromUtf8(location.GetPath()).c_str());
}

} // namespace

File::File(const Location& location, OnNotFound mode) : location_(location)
{
    if (mode == Create && !location_.IsEmpty()) {
        HANDLE file = CreateFileW(PathFromUtf8(location_.GetPath()).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
    }
}

// A file is write-protected by its read-only attribute, as the library author set it.
int32_t File::IsWriteProtected(bool* isProtected) const
{
    const DWORD attributes = Attributes(location_);
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (isProtected != nullptr)
        *isProtected = exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    return exists ? 0 : kIOErrNotFound;
}

bool File::IsWriteable() const
{
    const DWORD attributes = Attributes(location_);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

} // namespace IO
