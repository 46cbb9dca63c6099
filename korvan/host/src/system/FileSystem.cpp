// Whole-file reads and crash-safe writes: the parts both targets share.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>

#include "kvhost/system/FileSystem.h"
#include "kvhost/system/TestHooks.h"
#include "kvhost/text/TextFold.h"
#include "kvplatform/IO.h"
#include "system/FileSystemShared.h"
#include "system/Process.h"
#include "system/SystemError.h"

namespace kvhost {

namespace {

constexpr char kTemporaryMark[] = ".tmp-";  // <file>.tmp-<process id>-<random number>

// The hook is created at first use, so it can be set however early in the program. The reference
// lets the setter below replace it.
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

std::function<int(const std::string&)>& FolderFlushFaultHook()
{
    static std::function<int(const std::string&)> hook;
    return hook;
}

bool AllDigits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

std::string TemporaryPathFor(const std::string& path)
{
    // A target a.qbm gives a name like a.qbm.tmp-412-98765. IsLeftoverTemporary takes this form
    // apart again, so the two must change together.
    static std::random_device device;
    return path + kTemporaryMark + std::to_string(ThisProcessId()) + "-" + std::to_string(device());
}

void RunBeforeRenameHook(const std::string& path)
{
    if (BeforeRenameHook())
        BeforeRenameHook()(path);
}

int InjectedWriteFault(const std::string& path)
{
    // 0 means no fault, which is also the result when no hook is set.
    return WriteFaultHook() ? WriteFaultHook()(path) : 0;
}

int InjectedFolderFlushFault(const std::string& path)
{
    return FolderFlushFaultHook() ? FolderFlushFaultHook()(path) : 0;
}

void SetBeforeRenameHook(std::function<void(const std::string& path)> hook)
{
    BeforeRenameHook() = std::move(hook);
}

void SetWriteFaultHook(std::function<int(const std::string& path)> hook)
{
    WriteFaultHook() = std::move(hook);
}

void SetFolderFlushFaultHook(std::function<int(const std::string& path)> hook)
{
    FolderFlushFaultHook() = std::move(hook);
}

bool ReadOpenFile(const std::string& path, uint64_t fileSize, uint64_t limit, const ReadOnTo& readOn,
                  const ReadSome& readSome, std::vector<uint8_t>* bytes, std::string* error)
{
    std::vector<uint8_t> read;
    const auto readUpTo = [&](uint64_t to) {
        read.reserve(size_t(std::min(fileSize, to)));
        uint8_t buffer[65536];
        while (read.size() < to) {
            const int64_t n = readSome(buffer, size_t(std::min<uint64_t>(sizeof buffer, to - read.size())));
            if (n < 0) {
                *error = FileFault(path, "cannot read");
                return false;
            }
            if (n == 0)
                break;
            read.insert(read.end(), buffer, buffer + n);
        }
        return true;
    };
    if (!readUpTo(limit))
        return false;
    if (readOn) {
        const uint64_t to = readOn(read, fileSize);
        if (to > read.size() && !readUpTo(to))
            return false;
    }
    *bytes = std::move(read);
    return true;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error)
{
    return ReadFileStart(path, UINT64_MAX, bytes, nullptr, error);
}

bool IsLeftoverTemporary(const std::string& path)
{
    const std::string name = IO::Utf8FromPath(IO::PathFromUtf8(path).filename());
    // The last mark counts, in case the file's own name contains one. At least four characters
    // must stand before it, or mark - 4 would wrap around. Only temporaries of .qbm files are
    // recognised, in upper or lower case.
    const size_t mark = name.rfind(kTemporaryMark);
    if (mark == std::string::npos || mark < 4 || FoldCase(name.substr(mark - 4, 4)) != ".qbm")
        return false;
    // sizeof counts the closing zero, hence the - 1: the mark is five characters long.
    const std::string tail = name.substr(mark + sizeof kTemporaryMark - 1);  // <process id>-<number>
    const size_t dash = tail.find('-');
    // At most nine digits are accepted for the process id, so std::stol cannot overflow even where
    // long has 32 bits.
    if (dash == std::string::npos || dash > 9 || !AllDigits(tail.substr(0, dash)) ||
        !AllDigits(tail.substr(dash + 1)))
        return false;
    const long maker = std::stol(tail.substr(0, dash));
    // A file of another process that still runs may be a write under way and is no leftover. This
    // process's own files do count, so do not ask while one of its writes is in progress.
    return maker == ThisProcessId() || ProcessHasEnded(maker);
}

} // namespace kvhost
