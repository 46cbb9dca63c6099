// Whole-file reads and crash-safe writes on a POSIX system: a write goes to a temporary
// file beside the target, flushed to disk and renamed into place, then the folder
// flushed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "kvhost/system/FileSystem.h"
#include "kvplatform/IO.h"
#include "system/FileSystemShared.h"
#include "system/SystemError.h"

namespace kvhost {

namespace {

bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// The bytes written; a fault the test hook injects cuts them off halfway.
bool WriteBytes(int fd, const std::string& path, const std::vector<uint8_t>& bytes)
{
    const int injected = InjectedWriteFault(path);
    if (injected == 0)
        return WriteAll(fd, bytes.data(), bytes.size());
    WriteAll(fd, bytes.data(), bytes.size() / 2);
    errno = injected;
    return false;
}

// A new file beside `path` that nobody else has opened.
int CreateTemporary(const std::string& path, std::string* tempPath)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        *tempPath = TemporaryPathFor(path);
        const int fd = ::open(tempPath->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// A rewritten file keeps its owner and group where the system allows it (a root
// session must not hand a user's part to root), then its permissions: a change of
// owner may clear the set-ID bits.
void KeepOwnerAndPermissions(int fd, const struct stat& old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)::fchown(fd, uid_t(-1), old.st_gid);  // a member of the group may keep it
    ::fchmod(fd, old.st_mode & 07777);
}

// Flushes the folder's entries; a fault the test hook injects fails it.
bool FlushFolder(int folder, const std::string& path)
{
    if (const int injected = InjectedFolderFlushFault(path)) {
        errno = injected;
        return false;
    }
    return ::fsync(folder) == 0;
}

} // namespace

bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error)
{
    std::string tempPath;
    const int fd = CreateTemporary(path, &tempPath);
    if (fd < 0) {
        *error = FileFault(path, "cannot create a temporary file beside it");
        return false;
    }
    // The folder is flushed after the rename, or the rename may not survive a crash;
    // a folder that cannot be opened for it is found out before anything is replaced.
    const int folder = ::open(IO::FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        *error = FileFault(path, "cannot open its folder to make the replace durable");
        ::close(fd);
        ::unlink(tempPath.c_str());
        return false;
    }
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0)
        KeepOwnerAndPermissions(fd, old);

    const char* failed = nullptr;
    int err = 0;
    auto check = [&](bool ok, const char* what) {
        if (!ok && !failed) {
            failed = what;
            err = errno ? errno : EIO;
        }
    };
    errno = 0;
    check(WriteBytes(fd, path, bytes), "cannot write");
    check(failed || ::fsync(fd) == 0, "cannot flush to disk");
    check(::close(fd) == 0, "cannot write");
    if (!failed)
        RunBeforeRenameHook(path);
    check(failed || ::rename(tempPath.c_str(), path.c_str()) == 0, "cannot rename the temporary file into place");
    if (failed)
        ::unlink(tempPath.c_str());
    // A replace the system did not make durable is not done: a crash may still undo it.
    check(failed || FlushFolder(folder, path), "the replace did not reach the disk: cannot flush its folder");
    ::close(folder);
    if (failed) {
        *error = FileFault(path, failed, ErrnoCode(err));
        return false;
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = FileFault(path, "cannot open");
        return false;
    }
    std::vector<uint8_t> read;
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = FileFault(path, "cannot read");
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        read.insert(read.end(), buffer, buffer + n);
    }
    ::close(fd);
    *bytes = std::move(read);
    return true;
}

} // namespace kvhost
