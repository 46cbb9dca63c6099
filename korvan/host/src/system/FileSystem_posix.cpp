// Whole-file reads and crash-safe writes on a POSIX system: a write goes to a temporary
// file beside the target, given the target's owner, group, extended attributes (its ACL
// among them) and permissions, flushed to disk and renamed into place, then the folder
// flushed.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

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

// The extended attributes of `path` that this process may read, by name; on Linux its
// ACL is one of them (system.posix_acl_access). False when one cannot be read.
bool ReadExtendedAttributes(const std::string& path, std::vector<std::pair<std::string, std::string>>* attributes)
{
    const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
    if (size < 0)
        return errno == ENOTSUP;  // a file system without them: there is nothing to keep
    std::string names(size_t(size), '\0');
    const ssize_t listed = ::listxattr(path.c_str(), names.data(), names.size());
    if (listed < 0)
        return false;
    names.resize(size_t(listed));
    for (size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
        const std::string name = names.c_str() + at;
        const ssize_t length = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
        std::string value(size_t(std::max<ssize_t>(length, 0)), '\0');
        if (length < 0 || ::getxattr(path.c_str(), name.c_str(), value.data(), value.size()) != length)
            return false;
        attributes->emplace_back(name, std::move(value));
    }
    return true;
}

// Whether the open file carries `value` under `name`.
bool Carries(int fd, const std::string& name, const std::string& value)
{
    std::string now(value.size() + 1, '\0');  // one more: a longer value differs
    const ssize_t length = ::fgetxattr(fd, name.c_str(), now.data(), now.size());
    return length == ssize_t(value.size()) && now.compare(0, value.size(), value) == 0;
}

// Gives the new file what the old one carries: its owner and group (a root session
// must not hand a user's part to root), its extended attributes and ACL, then its
// permissions, since a change of owner may clear the set-ID bits. Each is read back:
// what the system did not let this user keep is named, and the file is not replaced,
// or the next user the ACL lets write it could not. Empty when all is kept.
std::string KeepOwnerAttributesAndPermissions(int fd, const std::string& path, const struct stat& old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)::fchown(fd, uid_t(-1), old.st_gid);  // a member of the group may keep it
    std::vector<std::pair<std::string, std::string>> attributes;
    if (!ReadExtendedAttributes(path, &attributes))
        return "cannot read its extended attributes to keep them";
    for (const auto& [name, value] : attributes)
        (void)::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0);
    (void)::fchmod(fd, old.st_mode & 07777);

    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return "cannot read back what the temporary file carries";
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid)
        return "cannot keep its owner and group " + std::to_string(old.st_uid) + ":" + std::to_string(old.st_gid) +
               ", which only its owner or root can give the rewritten file";
    for (const auto& [name, value] : attributes)
        if (!Carries(fd, name, value))
            return "cannot keep its extended attribute " + name;
    if ((now.st_mode & 07777) != (old.st_mode & 07777))
        return "cannot keep its permissions";
    return std::string();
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
    if (::stat(path.c_str(), &old) == 0) {
        const std::string lost = KeepOwnerAttributesAndPermissions(fd, path, old);
        if (!lost.empty()) {
            *error = path + ": not replaced: the rewrite " + lost;
            ::close(fd);
            ::close(folder);
            ::unlink(tempPath.c_str());
            return false;
        }
    }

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

bool ReadFileStart(const std::string& path, uint64_t limit, std::vector<uint8_t>* bytes, uint64_t* size,
                   std::string* error, const ReadOnTo& readOn)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        const std::error_code reason = fd >= 0 && S_ISDIR(info.st_mode) ? ErrnoCode(EISDIR) : LastSystemError();
        if (fd >= 0)
            ::close(fd);
        *error = FileFault(path, "cannot open", reason);
        return false;
    }
    // Closed on every way out, short memory's too.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } const closer{fd};
    const uint64_t fileSize = uint64_t(info.st_size);
    if (size)
        *size = fileSize;
    return ReadOpenFile(path, fileSize, limit, readOn, [fd](uint8_t* buffer, size_t count) -> int64_t {
        for (;;) {
            const ssize_t n = ::read(fd, buffer, count);
            if (n >= 0 || errno != EINTR)
                return n;
        }
    }, bytes, error);
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = FileFault(path, "cannot open");
        return false;
    }
    const bool written = WriteAll(fd, bytes.data(), bytes.size());
    const std::error_code reason = LastSystemError();
    if (::close(fd) != 0 || !written) {
        *error = FileFault(path, "cannot write", written ? LastSystemError() : reason);
        return false;
    }
    return true;
}

namespace {

bool FolderTakesFiles(const std::string& folder)
{
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & 0222) != 0 &&
           ::access(folder.c_str(), W_OK | X_OK) == 0;
}

} // namespace

bool SeemsWriteProtected(const std::string& path)
{
    std::string folder = path.substr(0, path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/'));
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0)
        return (info.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0 ||
               !FolderTakesFiles(folder.empty() ? "." : folder);
    while (!folder.empty() && ::stat(folder.c_str(), &info) != 0)
        folder = folder.substr(0, folder.find_last_of('/') == std::string::npos ? 0 : folder.find_last_of('/'));
    return !FolderTakesFiles(folder.empty() ? "/" : folder);
}

} // namespace kvhost
