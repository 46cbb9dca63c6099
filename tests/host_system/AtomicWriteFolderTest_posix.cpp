// A replace counts as done only once the folder's flush has made the rename durable: a
// write whose folder cannot be opened or flushed fails with the reason, as a write the
// system refuses does. Windows has no such step (MoveFileExW with write-through makes
// the move durable itself), so these tests are built for POSIX systems alone.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "TempFolder.h"
#include "kvhost/part/LibPartFile.h"
#include "kvhost/system/FileSystem.h"
#include "kvhost/system/TestHooks.h"

namespace kvhost {
namespace {

namespace fs = std::filesystem;

size_t FilesIn(const std::string& folder)
{
    return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(PartFiles, AtomicWriteFailsWhenTheFolderFlushFails)
{
    TempFolder dir;
    std::string error;
    const std::string path = dir / "Teil.qbm";
    ASSERT_TRUE(WriteFileAtomically(path, {1, 2, 3}, &error)) << error;
    std::string flushed;
    SetFolderFlushFaultHook([&](const std::string& target) {
        flushed = target;
        return EIO;
    });
    EXPECT_FALSE(WriteFileAtomically(path, {4, 5}, &error));
    SetFolderFlushFaultHook(nullptr);
    EXPECT_EQ(flushed, path);
    EXPECT_EQ(error, path + ": the replace did not reach the disk: cannot flush its folder (Input/output error)");
    EXPECT_EQ(FilesIn(dir.path()), 1u) << "no temporary file is left";
}

// The user may write into the folder but not read it, so it cannot be opened to be
// flushed: the write is refused before anything is written. Root opens every folder,
// so a child process that is another user tries it.
TEST(PartFiles, AtomicWriteIsRefusedWhereTheFolderCannotBeOpened)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can hand the folder to another user";
    TempFolder dir;
    std::string error;
    const std::string folder = dir / "Offen";
    const std::string path = folder + "/Teil.qbm";
    ASSERT_TRUE(fs::create_directory(folder));
    ASSERT_TRUE(WriteFileAtomically(path, {1, 2, 3}, &error)) << error;
    constexpr uid_t kOtherUser = 65534;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0711), 0);
    ASSERT_EQ(::chown(folder.c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(::chown(path.c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0300), 0);  // write and search, no read

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0)
            ::_exit(2);
        std::string childError;
        const bool written = WriteFileAtomically(path, {4, 5}, &childError);
        const bool named = childError == path + ": cannot open its folder to make the replace durable "
                                                "(Permission denied)";
        ::_exit(written ? 1 : named ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: reported as written; 2: no other user; 3: another reason";
    ::chmod(folder.c_str(), 0755);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(path, &bytes, &error)) << error;
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(FilesIn(folder), 1u) << "no temporary file is left";
}

} // namespace
} // namespace kvhost
