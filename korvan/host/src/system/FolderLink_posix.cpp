/*
 * Sorts a path by its own status first, then its target's; failed lookups become result values,
 * not exceptions.
 */
#include "kvhost/system/FolderLink.h"

namespace kvhost {

namespace fs = std::filesystem;

LinkTo LinkAt(const fs::path& path)
{
    std::error_code ec;
    return LinkAt(path, fs::symlink_status(path, ec));
}

LinkTo LinkAt(const fs::path& path, const fs::file_status& own)
{
    if (!fs::is_symlink(own))
        return LinkTo::Nothing;
    std::error_code ec;
    const fs::file_status target = fs::status(path, ec);
    // A link loop yields no status, so it counts as NotThere like a dangling link.
    if (!fs::exists(target))
        return LinkTo::NotThere;
    return fs::is_directory(target) ? LinkTo::Folder : LinkTo::File;
}

fs::path RealPathOf(const fs::path& path)
{
    std::error_code ec;
    fs::path real = fs::canonical(path, ec);
    return ec ? fs::path() : real;
}

} // namespace kvhost
