// Folder identities on Windows: the volume serial number and file id of an open
// folder, and the folder a drive or share stands for, as the system names it.
#include <windows.h>

#include <cwchar>
#include <string>

#include "kvhost/system/FolderIdentity.h"
#include "system/FinalPath_win32.h"

namespace kvhost::lock {

namespace fs = std::filesystem;

namespace {

// The folder itself, for reading its attributes; INVALID_HANDLE_VALUE when it cannot be opened.
HANDLE OpenFolder(const fs::path& folder)
{
    return CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool IdentityOfOpen(HANDLE folder, FolderId* id)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(folder, &info))
        return false;
    *id = FolderId{info.dwVolumeSerialNumber, (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    return true;
}

} // namespace

bool IdentityOf(const fs::path& folder, FolderId* id)
{
    HANDLE open = OpenFolder(folder);
    if (open == INVALID_HANDLE_VALUE)
        return false;
    const bool known = IdentityOfOpen(open, id);
    CloseHandle(open);
    return known;
}

std::vector<fs::path> OtherPlacesOf(const fs::path& real)
{
    HANDLE open = OpenFolder(real);
    if (open == INVALID_HANDLE_VALUE)
        return {};
    FolderId id;
    const bool known = IdentityOfOpen(open, &id);
    const fs::path final = FinalPathOf(open);
    CloseHandle(open);
    fs::path spelled = real;
    spelled.make_preferred();  // the final path's separators
    FolderId there;
    if (!known || final.empty() || _wcsicmp(final.c_str(), spelled.c_str()) == 0 || !IdentityOf(final, &there) ||
        !(there == id))
        return {};
    return {final};
}

} // namespace kvhost::lock
