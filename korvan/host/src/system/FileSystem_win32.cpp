// Whole-file reads and crash-safe writes on Windows: a write goes to a temporary file
// beside the target, flushed with FlushFileBuffers, given the target's security
// descriptor and attributes, then moved over the target by MoveFileExW, which replaces
// it and returns once the move is on disk. Paths are UTF-8 in the host and UTF-16 on
// disk.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "kvhost/system/FileSystem.h"
#include "kvplatform/IO.h"
#include "system/FileSystemShared.h"
#include "system/SystemError.h"

namespace kvhost {

namespace {

std::wstring Wide(const std::string& path) { return IO::PathFromUtf8(path).wstring(); }

bool WriteAll(HANDLE file, const std::vector<uint8_t>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = DWORD(std::min<size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

// A new file beside `path` that nobody else has opened.
HANDLE CreateTemporary(const std::string& path, std::string* tempPath)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        *tempPath = TemporaryPathFor(path);
        HANDLE file = CreateFileW(Wide(*tempPath).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            return file;
    }
    return INVALID_HANDLE_VALUE;
}

// The attributes a rewritten file keeps; a read-only file is never rewritten.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE;

std::vector<BYTE> SecurityDescriptor(const std::wstring& path, SECURITY_INFORMATION parts)
{
    DWORD needed = 0;
    GetFileSecurityW(path.c_str(), parts, nullptr, 0, &needed);
    std::vector<BYTE> descriptor(needed);
    if (needed == 0 || !GetFileSecurityW(path.c_str(), parts, descriptor.data(), needed, &needed))
        descriptor.clear();
    return descriptor;
}

// Whether the two descriptors name one owner (`owner`) or one group.
bool SameSid(std::vector<BYTE>& a, std::vector<BYTE>& b, bool owner)
{
    PSID sidA = nullptr, sidB = nullptr;
    BOOL defaulted = FALSE;
    const bool read = owner ? GetSecurityDescriptorOwner(a.data(), &sidA, &defaulted) &&
                                  GetSecurityDescriptorOwner(b.data(), &sidB, &defaulted)
                            : GetSecurityDescriptorGroup(a.data(), &sidA, &defaulted) &&
                                  GetSecurityDescriptorGroup(b.data(), &sidB, &defaulted);
    return read && sidA != nullptr && sidB != nullptr && EqualSid(sidA, sidB);
}

// Gives the new file what the one it replaces carries: its security descriptor (its
// access list, and its owner and group where they differ from the new file's, which
// only a user with the right to give files away may set) and its attributes. Empty
// when all is kept, else what is not, and the file is not replaced; a file that is not
// there yet has nothing to keep.
std::string KeepSecurityAndAttributes(const std::wstring& path, const std::wstring& temp)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD err = GetLastError();
        return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND ? std::string()
                                                                          : "cannot read its attributes to keep them";
    }
    constexpr SECURITY_INFORMATION kAll = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION |
                                          DACL_SECURITY_INFORMATION;
    std::vector<BYTE> old = SecurityDescriptor(path, kAll), now = SecurityDescriptor(temp, kAll);
    if (old.empty() || now.empty())
        return "cannot read its security descriptor to keep it";
    SECURITY_INFORMATION parts = DACL_SECURITY_INFORMATION;
    if (!SameSid(old, now, true))
        parts |= OWNER_SECURITY_INFORMATION;
    if (!SameSid(old, now, false))
        parts |= GROUP_SECURITY_INFORMATION;
    if (!SetFileSecurityW(temp.c_str(), parts, old.data()))
        return parts == DACL_SECURITY_INFORMATION ? "cannot keep its access list"
                                                  : "cannot keep its owner and group, which only its owner or an "
                                                    "administrator can give the rewritten file";
    const DWORD kept = attributes & kKeptAttributes;
    if (!SetFileAttributesW(temp.c_str(), kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL))
        return "cannot keep its attributes";
    return std::string();
}

} // namespace

bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error)
{
    std::string tempPath;
    HANDLE file = CreateTemporary(path, &tempPath);
    if (file == INVALID_HANDLE_VALUE) {
        *error = FileFault(path, "cannot create a temporary file beside it");
        return false;
    }

    const char* failed = nullptr;
    std::error_code fault;
    auto check = [&](bool ok, const char* what) {
        if (!ok && !failed) {
            failed = what;
            fault = GetLastError() != 0 ? LastSystemError() : std::error_code(ERROR_WRITE_FAULT, std::system_category());
        }
    };
    SetLastError(0);
    // A fault the test hook injects cuts the bytes off halfway, as a full disk does.
    if (const int injected = InjectedWriteFault(path)) {
        WriteAll(file, std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2));
        failed = "cannot write";
        fault = ErrnoCode(injected);
    }
    check(failed || WriteAll(file, bytes), "cannot write");
    check(failed || FlushFileBuffers(file), "cannot flush to disk");
    check(CloseHandle(file), "cannot write");
    if (!failed) {
        const std::string lost = KeepSecurityAndAttributes(Wide(path), Wide(tempPath));
        if (!lost.empty()) {
            *error = path + ": not replaced: the rewrite " + lost;
            DeleteFileW(Wide(tempPath).c_str());
            return false;
        }
        RunBeforeRenameHook(path);
    }
    // Replaces the part in one step; write-through returns once the move is on disk.
    check(failed || MoveFileExW(Wide(tempPath).c_str(), Wide(path).c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH),
          "cannot rename the temporary file into place");
    if (failed) {
        *error = FileFault(path, failed, fault);
        DeleteFileW(Wide(tempPath).c_str());
        return false;
    }
    return true;
}

bool ReadFileStart(const std::string& path, uint64_t limit, std::vector<uint8_t>* bytes, uint64_t* size,
                   std::string* error, const ReadOnTo& readOn)
{
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Windows refuses a folder as access denied; it is named as POSIX names it.
        const std::error_code reason = LastSystemError();
        const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
        const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        *error = FileFault(path, "cannot open", folder ? ErrnoCode(EISDIR) : reason);
        return false;
    }
    // Closed on every way out, short memory's too.
    struct Closer {
        HANDLE file;
        ~Closer() { CloseHandle(file); }
    } const closer{file};
    LARGE_INTEGER length{};
    if (!GetFileSizeEx(file, &length))
        length.QuadPart = 0;
    const uint64_t fileSize = uint64_t(length.QuadPart);
    if (size)
        *size = fileSize;
    return ReadOpenFile(path, fileSize, limit, readOn, [file](uint8_t* buffer, size_t count) -> int64_t {
        DWORD n = 0;
        return ReadFile(file, buffer, DWORD(count), &n, nullptr) ? int64_t(n) : -1;
    }, bytes, error);
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error)
{
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = FileFault(path, "cannot open");
        return false;
    }
    const bool written = WriteAll(file, bytes);
    const std::error_code reason = LastSystemError();
    if (!CloseHandle(file) || !written) {
        *error = FileFault(path, "cannot write", written ? LastSystemError() : reason);
        return false;
    }
    return true;
}

bool SeemsWriteProtected(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(IO::PathFromUtf8(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

} // namespace kvhost
