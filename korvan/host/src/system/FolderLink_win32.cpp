#include <windows.h>

#include <cwchar>
#include <string>

#include "kvhost/system/FolderLink.h"
#include "system/FinalPath_win32.h"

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

// The status std::filesystem gives tells no junction here: the attributes do.
LinkTo LinkAt(const fs::path& path, const fs::file_status&)
{
    return LinkAt(path);
}

LinkTo LinkAt(const fs::path& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return LinkTo::Nothing;
    // A reparse point may be the file itself (one a sync service keeps elsewhere, a
    // deduplicated one): a link is one whose real location is another. The reparse tag
    // would tell, but not every system reports it.
    const fs::path target = RealPathOf(path);
    if (target.empty())
        return LinkTo::NotThere;
    const fs::path own = RealPathOf(path.parent_path()) / path.filename();
    if (_wcsicmp(own.c_str(), target.c_str()) == 0)
        return LinkTo::Nothing;
    const DWORD targetAttributes = GetFileAttributesW(target.c_str());
    return (targetAttributes != INVALID_FILE_ATTRIBUTES && (targetAttributes & FILE_ATTRIBUTE_DIRECTORY))
               ? LinkTo::Folder
               : LinkTo::File;
}

fs::path RealPathOf(const fs::path& path)
{
    HANDLE target = OpenTarget(path);
    if (target == INVALID_HANDLE_VALUE)
        return fs::path();
    const fs::path real = FinalPathOf(target);
    CloseHandle(target);
    return real;
}

} // namespace kvhost
