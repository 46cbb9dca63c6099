/*
 * Asks the system for an open handle's path, retrying once with the size it reports, then strips
 * the prefix.
 */
#include "system/FinalPath_win32.h"

#include <string>

namespace kvhost {

namespace fs = std::filesystem;

fs::path FinalPathOf(HANDLE open)
{
    std::wstring path(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD n = GetFinalPathNameByHandleW(open, path.data(), DWORD(path.size()), FILE_NAME_NORMALIZED);
        if (n == 0)
            return fs::path();
        if (n < path.size()) {
            path.resize(n);
            // Tested first: the plain prefix matches a share's path too and would leave
            // "UNC\server\..." behind.
            if (path.rfind(L"\\\\?\\UNC\\", 0) == 0)
                return fs::path(L"\\\\" + path.substr(8));
            return fs::path(path.rfind(L"\\\\?\\", 0) == 0 ? path.substr(4) : path);
        }
        path.assign(n, L'\0');  // n: the size that takes it
    }
    return fs::path();
}

} // namespace kvhost
