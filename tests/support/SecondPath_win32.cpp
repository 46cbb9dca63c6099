/*
 * Makes the second path by spelling alone, so nothing is created and the mount point goes unused;
 * without case folding path_ stays empty and why_ gives the reason.
 */
#include "SecondPath.h"

#include <cctype>

#include "FileSystemAbilities.h"

namespace kvtest {

SecondPath::SecondPath(const std::string& folder, const std::string&)
{
    if (!FoldsLetterCase(folder)) {
        why_ = "the file system does not fold letter case, and Windows has no bind mounts";
        return;
    }
    path_ = folder;
    for (char& c : path_)
        c = char(std::toupper(static_cast<unsigned char>(c)));
}

SecondPath::~SecondPath() = default;

} // namespace kvtest
