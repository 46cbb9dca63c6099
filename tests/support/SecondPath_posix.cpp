/*
 * Chooses by what the file system does with `folder`: where letter case folds, the capitals
 * spelling is enough and nothing is mounted; otherwise a bind mount is made, which the destructor
 * detaches.
 */
#include "SecondPath.h"

#include <sched.h>
#include <sys/mount.h>

#include <cctype>
#include <filesystem>

#include "FileSystemAbilities.h"

namespace kvtest {

namespace {

std::string InCapitals(std::string path)
{
    for (char& c : path)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return path;
}

} // namespace

SecondPath::SecondPath(const std::string& folder, const std::string& mountPoint)
{
    if (FoldsLetterCase(folder)) {
        path_ = InCapitals(folder);
        return;
    }
    std::error_code ec;
    // The error is not looked at: an existing mount point will do, and an absent one makes the
    // bind mount below fail, which fills why_.
    std::filesystem::create_directory(mountPoint, ec);
    // Private, so that the mount stays in this process and goes with it.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(folder.c_str(), mountPoint.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        why_ = "a bind mount needs the right to mount (root), and the file system does not fold letter case";
        return;
    }
    mounted_ = true;
    path_ = mountPoint;
}

SecondPath::~SecondPath()
{
    // Set only after the bind mount succeeded, so a path in capitals is never unmounted.
    if (mounted_)
        umount2(path_.c_str(), MNT_DETACH);
}

} // namespace kvtest
