// Whole-file reads and crash-safe writes on Windows: a write goes to a temporary file
// beside the target, flushed with FlushFileBuffers, then moved over the target by
// MoveFileExW, which replaces it and returns once the move is on disk. Paths are UTF-8
// in the host and UTF-16 on disk.
#include <windows.h>

#include <algorithm>
#include <string>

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
    if (!failed)
        RunBeforeRenameHook(path);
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

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error)
{
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = FileFault(path, "cannot open");
        return false;
    }
    std::vector<uint8_t> read;
    uint8_t buffer[65536];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &n, nullptr)) {
            *error = FileFault(path, "cannot read");
            CloseHandle(file);
            return false;
        }
        if (n == 0)
            break;
        read.insert(read.end(), buffer, buffer + n);
    }
    CloseHandle(file);
    *bytes = std::move(read);
    return true;
}

} // namespace kvhost
