#include <windows.h>

#include "kvhost/system/FileStamp.h"
#include "kvplatform/IO.h"

namespace kvhost {

bool StampOf(const std::string& path, FileStamp* stamp)
{
    // Opened for its attributes only, which no other holder's sharing refuses.
    HANDLE file = CreateFileW(IO::PathFromUtf8(path).wstring().c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info) != 0 &&
                       (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    CloseHandle(file);
    if (!known)
        return false;
    stamp->volume = info.dwVolumeSerialNumber;
    stamp->file = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp->size = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    stamp->written = int64_t((uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime);
    return true;
}

} // namespace kvhost
