// Whole-file reads and crash-safe writes on POSIX systems: temporary file, fsync, rename,
// then fsync of the folder.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kvhost/part/LibPartFile.h"
#include "part/FileIOShared.h"

namespace kvhost {

namespace {

// The default reads errno at the moment of the call, so a caller that makes other system calls in
// between has to pass the value it saved.
std::string Fault(const std::string& path, const char* what, int err = errno)
{
    return path + ": " + what + " (" + std::strerror(err) + ")";
}

// A write may take only part of the bytes, so the loop goes on from `done`. An interrupted call is
// repeated; a result of 0 counts as failure, which keeps the loop from spinning.
bool WriteAll(int fd, const std::vector<uint8_t>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// "a.qbm" gives ".", "/a.qbm" gives "/" and "/lib/a.qbm" gives "/lib".
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A new file beside `path` that nobody else has opened.
int CreateTemporary(const std::string& path, std::string* tempPath)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        *tempPath = TemporaryPathFor(path);
        // O_EXCL makes open fail on a name that already exists; only that failure draws another
        // name, any other goes straight back to the caller with its errno.
        const int fd = ::open(tempPath->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

long ThisProcessId() { return long(::getpid()); }

// Signal 0 delivers nothing and only tests for the process. A refusal with EPERM means it still
// runs under another user, so only ESRCH counts as ended.
bool ProcessHasEnded(long id) { return ::kill(pid_t(id), 0) != 0 && errno == ESRCH; }

bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error)
{
    std::string tempPath;
    const int fd = CreateTemporary(path, &tempPath);
    if (fd < 0) {
        *error = Fault(path, "cannot create a temporary file beside it");
        return false;
    }
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);  // a rewritten part keeps its permissions

    const char* failed = nullptr;
    int err = 0;
    // Keeps the first failure and its errno. Later steps pass `failed ||` to be skipped after it,
    // except close, which has to run in either case.
    auto check = [&](bool ok, const char* what) {
        if (!ok && !failed) {
            failed = what;
            err = errno ? errno : EIO;
        }
    };
    // The stat above leaves ENOENT behind for a new file; cleared, a write that returns 0 without
    // setting errno is reported as EIO.
    errno = 0;
    check(WriteAll(fd, bytes), "cannot write");
    // The data has to reach the disk before the rename, or a crash could leave the target name on
    // an incomplete file.
    check(failed || ::fsync(fd) == 0, "cannot flush to disk");
    check(::close(fd) == 0, "cannot write");
    if (!failed)
        RunBeforeRenameHook(path);
    check(failed || ::rename(tempPath.c_str(), path.c_str()) == 0, "cannot rename the temporary file into place");
    if (failed) {
        *error = Fault(path, failed, err);
        ::unlink(tempPath.c_str());
        return false;
    }
    // Makes the rename itself durable.
    const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = Fault(path, "cannot open");
        return false;
    }
    // The bytes are gathered here first, so a failed read leaves the caller's vector as it was.
    std::vector<uint8_t> read;
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = Fault(path, "cannot read");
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
