#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "kvplatform/IO.h"

namespace IO {
namespace {

constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

// A file nobody may write (no write bit for owner, group or others) counts as
// protected even where the system would let root write it; otherwise the system's
// answer for this process decides. A file is rewritten through a temporary file
// beside it, so its folder must take new files too.
bool MayWrite(const std::string& path, const struct stat& info)
{
    return (info.st_mode & kAnyWriteBit) != 0 && access(path.c_str(), W_OK) == 0 &&
           IsFolderWriteable(Location::FromPath(FolderOf(path)));
}

} // namespace

// The folder's mode and access() tell without a file made there.
void AllowFolderProbes(bool) {}

bool IsFolderWriteable(const Location& folder)
{
    struct stat info;
    const std::string path = folder.IsEmpty() ? "." : folder.GetPath();
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & kAnyWriteBit) != 0 &&
           access(path.c_str(), W_OK | X_OK) == 0;
}

File::File(const Location& location, OnNotFound mode) : location_(location)
{
    if (mode == Create && !location_.IsEmpty()) {
        const int fd = open(location_.GetPath().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd >= 0)
            close(fd);
    }
}

int32_t File::IsWriteProtected(bool* isProtected) const
{
    struct stat info;
    const bool exists = !location_.IsEmpty() && stat(location_.GetPath().c_str(), &info) == 0;
    if (isProtected != nullptr)
        *isProtected = exists && !MayWrite(location_.GetPath(), info);
    return exists ? 0 : kIOErrNotFound;
}

bool File::IsWriteable() const
{
    struct stat info;
    return !location_.IsEmpty() && stat(location_.GetPath().c_str(), &info) == 0 &&
           MayWrite(location_.GetPath(), info);
}

} // namespace IO
