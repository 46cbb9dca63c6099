// Folder identities on Linux: stat, and the mounts /proc/self/mountinfo lists.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <sstream>
#include <string>

#include "kvhost/system/FolderIdentity.h"

namespace kvhost::lock {

namespace fs = std::filesystem;

namespace {

// One mount of a file system: the folder of that file system it shows (`root`, from
// the file system's top) at `point`.
struct Mount {
    fs::path root, point;
};

// mountinfo writes space, tab, line feed and backslash as \ooo.
fs::path Unescaped(const std::string& field)
{
    const auto octal = [&](size_t at) { return at < field.size() && field[at] >= '0' && field[at] <= '7'; };
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            text += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return fs::path(text);
}

// The mounts of the file system of `device`, in the order the system lists them.
std::vector<Mount> MountsOf(dev_t device)
{
    const std::string number = std::to_string(major(device)) + ":" + std::to_string(minor(device));
    std::vector<Mount> mounts;
    std::ifstream in("/proc/self/mountinfo");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string id, parent, dev, root, point;
        if (fields >> id >> parent >> dev >> root >> point && dev == number)
            mounts.push_back(Mount{Unescaped(root), Unescaped(point)});
    }
    return mounts;
}

// `path` below or at `base`, relative to it; empty when it lies elsewhere.
fs::path Below(const fs::path& path, const fs::path& base)
{
    const fs::path relative = path.lexically_relative(base);
    return relative.empty() || *relative.begin() == ".." ? fs::path() : relative;
}

fs::path Joined(const fs::path& base, const fs::path& relative)
{
    return relative == "." ? base : base / relative;
}

} // namespace

bool IdentityOf(const fs::path& folder, FolderId* id)
{
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return false;
    *id = FolderId{uint64_t(info.st_dev), uint64_t(info.st_ino)};
    return true;
}

std::vector<fs::path> OtherPlacesOf(const fs::path& real)
{
    struct stat info {};
    if (::stat(real.c_str(), &info) != 0)
        return {};
    const FolderId id{uint64_t(info.st_dev), uint64_t(info.st_ino)};
    const std::vector<Mount> mounts = MountsOf(info.st_dev);
    // The mount `real` is reached through: the deepest that holds it, of those at one
    // point the last (it covers the ones before).
    const Mount* through = nullptr;
    for (const Mount& mount : mounts) {
        if (!Below(real, mount.point).empty() &&
            (!through || std::distance(mount.point.begin(), mount.point.end()) >=
                             std::distance(through->point.begin(), through->point.end())))
            through = &mount;
    }
    if (!through)
        return {};
    const fs::path inFileSystem = Joined(through->root, Below(real, through->point));
    std::vector<fs::path> places;
    for (const Mount& mount : mounts) {
        const fs::path below = Below(inFileSystem, mount.root);
        if (&mount == through || below.empty())
            continue;
        const fs::path place = Joined(mount.point, below);
        FolderId there;
        // A mount covered by another one shows nothing at its point.
        if (place != real && IdentityOf(place, &there) && there == id)
            places.push_back(place);
    }
    return places;
}

} // namespace kvhost::lock
