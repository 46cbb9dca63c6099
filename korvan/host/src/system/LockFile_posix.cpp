// The session lock on POSIX systems: flock on the lock file.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "kvhost/system/LockFile.h"
#include "system/LockRecord.h"
#include "system/SystemError.h"

namespace kvhost::lock {

namespace {

std::string RecordOf(int fd)
{
    std::string record(kRecordLimit, '\0');
    const ssize_t n = ::pread(fd, record.data(), record.size(), 0);
    record.resize(n > 0 ? size_t(n) : 0);
    return record;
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

// The record first, over the old one, then the rest cut off: on a full disk the old
// file's block still takes it. False when the file does not take it.
bool WriteRecord(int fd)
{
    const std::string mine = ThisSessionsRecord();
    return ::pwrite(fd, mine.data(), mine.size(), 0) == ssize_t(mine.size()) &&
           ::ftruncate(fd, off_t(mine.size())) == 0;
}

// Read bits for everyone, which the umask of the session that made the file (or left
// it) may have withheld; where this process may not change them, they stay.
void MakeReadableToAll(int fd, mode_t mode)
{
    if ((mode & 0444) != 0444)
        ::fchmod(fd, (mode & 07777) | 0444);
}

// A holder removes its file before it lets go of the lock, so a lock won on a file
// that is no longer at `path` is tried again. A lock won on a file that takes no
// record (another user's) is kept while that file is replaced by one of this
// process's, where the folder lets it go, so that the next session names the holder.
Outcome LockDescriptor(const std::string& path, int* fd, bool* leftBehind, std::string* holder, std::string* reason)
{
    int replaced = -1;  // the lock of the file being replaced, held meanwhile
    for (;;) {
        bool created = false;
        *fd = OpenLockFile(path, &created);
        struct stat info {};
        Outcome outcome = Outcome::Taken;
        if (*fd < 0 || ::fstat(*fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            const int err = *fd < 0 ? errno : EINVAL;
            if (*fd >= 0)
                ::close(*fd);
            *reason = SystemErrorText(ErrnoCode(err));
            outcome = Outcome::NoLockFile;
        } else if (::flock(*fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            *holder = RunningHolder(RecordOf(*fd));
            ::close(*fd);
            *reason = SystemErrorText(ErrnoCode(err));
            outcome = err == EWOULDBLOCK ? Outcome::Busy : Outcome::NoLockFile;
        } else if (!SameFile(*fd, path)) {
            ::close(*fd);
            continue;
        } else if (replaced < 0) {
            *leftBehind = !created;
            *holder = created ? std::string() : EndedHolder(RecordOf(*fd));
        }
        if (outcome == Outcome::Taken)
            MakeReadableToAll(*fd, info.st_mode);
        if (outcome == Outcome::Taken && !WriteRecord(*fd) && replaced < 0 &&
            (::fcntl(*fd, F_GETFL) & O_ACCMODE) == O_RDONLY && ::unlink(path.c_str()) == 0) {
            replaced = *fd;
            continue;
        }
        if (replaced >= 0)
            ::close(replaced);
        return outcome;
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

bool IsStillHeld(const std::string& path, intptr_t handle)
{
    return SameFile(int(handle), path);
}

void Unlock(const std::string& path, intptr_t handle)
{
    // While it is locked, so nobody locks a removed file for good; never another's.
    if (IsStillHeld(path, handle))
        ::unlink(path.c_str());
    ::close(int(handle));
}

bool IsHeld(const std::string& path, std::string* holder, std::string* unreadable)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // A file there that cannot be opened might be held. None there, a link (which no
        // session locks), or a folder that cannot be searched (the load names it as not
        // read) is no lock.
        const int err = errno;
        struct stat info {};
        if (err == ELOOP || ::lstat(path.c_str(), &info) != 0)
            return false;
        *unreadable = SystemErrorText(ErrnoCode(err));
        return true;
    }
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (held)
        *holder = RunningHolder(RecordOf(fd));
    ::close(fd);
    return held;
}

} // namespace kvhost::lock
