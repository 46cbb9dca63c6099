// The session lock on POSIX systems: flock on the lock file.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

bool HasEnded(const std::string& process)
{
    const long id = std::strtol(process.c_str(), nullptr, 10);
    return id <= 0 || id != pid_t(id) || (::kill(pid_t(id), 0) != 0 && errno == ESRCH);
}

bool SameFile(int fd, const std::string& path)
{
    struct stat opened {}, named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// Never through a link: the file is written. A file this process may not write is
// opened for reading; flock holds on that descriptor too.
int OpenLockFile(const std::string& path, bool* created)
{
    for (;;) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        *created = fd >= 0;
        if (fd >= 0 || errno != EEXIST)
            return fd;
        fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
            fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT)
            return fd;
        // removed between the two opens: made anew
    }
}

// The id first, over the old one, then the rest cut off: on a full disk the old
// file's block still takes it.
void WriteProcessId(int fd)
{
    const std::string mine = std::to_string(::getpid()) + "\n";
    if (::pwrite(fd, mine.data(), mine.size(), 0) == ssize_t(mine.size()))
        (void)::ftruncate(fd, off_t(mine.size()));
}

// A holder removes its file before it lets go of the lock, so a lock won on a file
// that is no longer at `path` is tried again.
Outcome LockDescriptor(const std::string& path, int* fd, bool* leftBehind, std::string* holder, std::string* reason)
{
    for (;;) {
        bool created = false;
        *fd = OpenLockFile(path, &created);
        struct stat info {};
        if (*fd < 0 || ::fstat(*fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            const int err = *fd < 0 ? errno : EINVAL;
            if (*fd >= 0)
                ::close(*fd);
            *reason = std::strerror(err);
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
            *leftBehind = !created;
            const std::string named = HolderOf(*fd);
            if (!named.empty() && HasEnded(named))
                *holder = named;
            WriteProcessId(*fd);
            return Outcome::Taken;
        }
        ::close(*fd);
    }
}

} // namespace

Outcome Lock(const std::string& path, intptr_t* handle, bool* leftBehind, std::string* holder, std::string* reason)
{
    int fd = -1;
    const Outcome outcome = LockDescriptor(path, &fd, leftBehind, holder, reason);
    *handle = fd;
    return outcome;
}

void Unlock(const std::string& path, intptr_t handle)
{
    ::unlink(path.c_str());  // while it is locked, so nobody locks a removed file for good
    ::close(int(handle));
}

bool IsHeld(const std::string& path, std::string* holder)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (held)
        *holder = HolderOf(fd);
    ::close(fd);
    return held;
}

} // namespace kvhost::lock
