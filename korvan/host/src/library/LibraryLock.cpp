#include "kvhost/library/LibraryLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace kvhost {

namespace {

namespace fs = std::filesystem;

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

enum class Outcome { Taken, Busy, NoLockFile };

// Opens and locks the lock file at `path`. A holder removes its file before it lets go
// of the lock, so a lock won on a file that is no longer at `path` is tried again.
Outcome Lock(const std::string& path, int* fd, std::string* holder, std::string* reason)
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

bool LibraryLocks::Take(const std::vector<std::string>& folders, std::string* refusal, std::vector<std::string>* notes)
{
    std::vector<fs::path> taken;
    for (const std::string& folder : folders) {
        std::error_code ec;
        const fs::path real = fs::weakly_canonical(fs::absolute(folder), ec);
        if (std::find(taken.begin(), taken.end(), real) != taken.end())
            continue;
        taken.push_back(real);
        const std::string path = (real / kFileName).string();
        int fd = -1;
        std::string holder, reason;
        switch (Lock(path, &fd, &holder, &reason)) {
        case Outcome::Taken:
            held_.push_back(Held{path, fd});
            if (!holder.empty())
                notes->push_back("library folder '" + folder + "': took over the session lock of process " + holder +
                                 ", which has ended");
            break;
        case Outcome::Busy:
            *refusal = "library folder '" + folder + "' is in use by another korvan session" +
                       (holder.empty() ? std::string() : " (process " + holder + ")") +
                       "; end that session first (its lock: " + path + ")";
            Release();
            return false;
        case Outcome::NoLockFile:
            notes->push_back("library folder '" + folder + "': no session lock (" + path + ": " + reason +
                             "); another session on it is not refused");
            break;
        }
    }
    return true;
}

void LibraryLocks::Release()
{
    for (const Held& held : held_) {
        ::unlink(held.path.c_str());  // while it is locked, so nobody locks a removed file for good
        ::close(held.fd);
    }
    held_.clear();
}

} // namespace kvhost
