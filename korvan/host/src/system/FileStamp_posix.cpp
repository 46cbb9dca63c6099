#include <sys/stat.h>

#include "kvhost/system/FileStamp.h"

namespace kvhost {

bool StampOf(const std::string& path, FileStamp* stamp)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    stamp->volume = uint64_t(info.st_dev);
    stamp->file = uint64_t(info.st_ino);
    stamp->size = uint64_t(info.st_size);
    stamp->written = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return true;
}

} // namespace kvhost
