// The session lock on POSIX systems: flock on the lock file.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "library/LockFile.h"

namespace kvhost::lock {

namespace {

// The process id a lock file names; empty when it names none.
std::string HolderOf(int fd)
{
    char text[24] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    size_t digits = 0;
    while (n > 0 && digits < size_t(n) && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    return std::string(text, digits);
}

bool SameFile(int fd, const std::string& path)
{
    struct stat opened {}, named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// A holder removes its file before it lets go of the lock, so a lock won on a file
// that is no longer at `path` is tried again.
Outcome LockDescriptor(const std::string& path, int* fd, std::string* holder, std::string* reason)
{
    for (;;) {
        // Never through a link: the file is truncated and written.
        *fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        struct stat info {};
        if (*fd < 0 || ::fstat(*fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            *reason = std::strerror(*fd < 0 ? errno : EINVAL);
            if (*fd >= 0)
                ::close(*fd);
            return Outcome::NoLockFile;
        }
        if (::flock(*fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            *holder = HolderOf(*fd);
            ::close(*fd);
            if (err == EWOULDBLOCK)
                return Outcome::Busy;
            *reason = std::strerror(err);
            return Outcome::NoLockFile;
        }
        if (SameFile(*fd, path)) {
            *holder = HolderOf(*fd);  // of a process that ended without removing it
            const std::string mine = std::to_string(::getpid()) + "\n";
            if (::ftruncate(*fd, 0) != 0 || ::pwrite(*fd, mine.data(), mine.size(), 0) != ssize_t(mine.size())) {
                *reason = std::strerror(errno);
                ::close(*fd);
                return Outcome::NoLockFile;
            }
            return Outcome::Taken;
        }
        ::close(*fd);
    }
}

} // namespace

Outcome Lock(const std::string& path, intptr_t* handle, std::string* holder, std::string* reason)
{
    int fd = -1;
    const Outcome outcome = LockDescriptor(path, &fd, holder, reason);
    *handle = fd;
    return outcome;
}

void Unlock(const std::string& path, intptr_t handle)
{
    ::unlink(path.c_str());  // while it is locked, so nobody locks a removed file for good
    ::close(int(handle));
}

} // namespace kvhost::lock
