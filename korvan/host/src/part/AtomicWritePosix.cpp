// Crash-safe file writes on a POSIX system: a temporary file beside the target, flushed
// to disk and renamed into place, then the folder flushed.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "kvhost/part/LibPartFile.h"
#include "kvhost/part/TestHooks.h"
#include "kvhost/text/TextFold.h"
#include "part/FileFault.h"

namespace kvhost {

namespace {

using part::FileFault;

constexpr char kTemporaryMark[] = ".tmp-";  // <file>.tmp-<process id>-<random number>

std::function<void(const std::string&)>& BeforeRenameHook()
{
    static std::function<void(const std::string&)> hook;
    return hook;
}

std::function<int(const std::string&)>& WriteFaultHook()
{
    static std::function<int(const std::string&)> hook;
    return hook;
}

bool AllDigits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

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
    const int injected = WriteFaultHook() ? WriteFaultHook()(path) : 0;
    if (injected == 0)
        return WriteAll(fd, bytes.data(), bytes.size());
    WriteAll(fd, bytes.data(), bytes.size() / 2);
    errno = injected;
    return false;
}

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
    static std::random_device device;
    for (int attempt = 0; attempt < 16; ++attempt) {
        *tempPath = path + kTemporaryMark + std::to_string(::getpid()) + "-" + std::to_string(device());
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

} // namespace

void SetBeforeRenameHook(std::function<void(const std::string& path)> hook)
{
    BeforeRenameHook() = std::move(hook);
}

void SetWriteFaultHook(std::function<int(const std::string& path)> hook)
{
    WriteFaultHook() = std::move(hook);
}

bool IsLeftoverTemporary(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t mark = name.rfind(kTemporaryMark);
    if (mark == std::string::npos || mark < 4 || FoldCase(name.substr(mark - 4, 4)) != ".qbm")
        return false;
    const std::string tail = name.substr(mark + sizeof kTemporaryMark - 1);  // <process id>-<number>
    const size_t dash = tail.find('-');
    if (dash == std::string::npos || dash > 9 || !AllDigits(tail.substr(0, dash)) ||
        !AllDigits(tail.substr(dash + 1)))
        return false;
    const pid_t maker = pid_t(std::stol(tail.substr(0, dash)));
    return maker == ::getpid() || (::kill(maker, 0) != 0 && errno == ESRCH);
}

bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error)
{
    std::string tempPath;
    const int fd = CreateTemporary(path, &tempPath);
    if (fd < 0) {
        *error = FileFault(path, "cannot create a temporary file beside it");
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
    if (!failed && BeforeRenameHook())
        BeforeRenameHook()(path);
    check(failed || ::rename(tempPath.c_str(), path.c_str()) == 0, "cannot rename the temporary file into place");
    if (failed) {
        *error = FileFault(path, failed, err);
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

} // namespace kvhost
