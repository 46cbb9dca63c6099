#include <windows.h>

#include <string>

#include "library/FolderLink.h"

namespace kvhost {

namespace fs = std::filesystem;

namespace {

// A handle to what `path` leads to, every link followed; INVALID_HANDLE_VALUE when it
// is not there. Folders open only with backup semantics.
HANDLE OpenTarget(const fs::path& path)
{
    return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

} // namespace

LinkTo LinkAt(const fs::path& path)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return LinkTo::Nothing;
    FindClose(search);
    // Other reparse points (files kept elsewhere by a sync service, deduplicated files)
    // are the files themselves.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 ||
        (found.dwReserved0 != IO_REPARSE_TAG_SYMLINK && found.dwReserved0 != IO_REPARSE_TAG_MOUNT_POINT))
        return LinkTo::Nothing;
    HANDLE target = OpenTarget(path);
    if (target == INVALID_HANDLE_VALUE)
        return LinkTo::NotThere;
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = GetFileInformationByHandle(target, &info);
    CloseHandle(target);
    if (!known)
        return LinkTo::NotThere;
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? LinkTo::Folder : LinkTo::File;
}

fs::path FolderLinkTarget(const fs::path& path)
{
    HANDLE target = OpenTarget(path);
    if (target == INVALID_HANDLE_VALUE)
        return fs::path();
    std::wstring real(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(target, real.data(), DWORD(real.size()), FILE_NAME_NORMALIZED);
    if (length >= real.size()) {
        real.resize(length + 1);
        length = GetFinalPathNameByHandleW(target, real.data(), DWORD(real.size()), FILE_NAME_NORMALIZED);
    }
    CloseHandle(target);
    if (length == 0 || length >= real.size())
        return fs::path();
    real.resize(length);
    // "\\?\C:\..." names a drive's folder, "\\?\UNC\server\..." a share's.
    if (real.rfind(L"\\\\?\\UNC\\", 0) == 0)
        return fs::path(L"\\\\" + real.substr(8));
    if (real.rfind(L"\\\\?\\", 0) == 0)
        return fs::path(real.substr(4));
    return fs::path(real);
}

} // namespace kvhost
