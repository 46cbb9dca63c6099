// The session lock where the file system is Linux's: lock files and folders closed by
// their permission bits.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "FolderRightsHold.h"
#include "TestLibrary.h"
#include "kvhost/library/LibraryLock.h"

namespace {

namespace fs = std::filesystem;
using kvhost::LibraryLocks;

// A lock file this session may not write (another user's) is held through a
// descriptor opened for reading, which refuses the next session as well; a folder that
// takes no lock file gives a session that may not write, with the reason.
TEST(LibraryLockRightsTest, ALockFileThatCannotBeWrittenIsHeldForReadingAndAFolderClosedToItIsNamedAsUnheld)
{
    kvtest::TestLibrary lockedFile, closedFolder;
    const std::string lockFile = lockedFile.PathOf(LibraryLocks::kFileName);
    std::ofstream(lockFile) << "2147483646\n";
    ASSERT_EQ(chmod(lockFile.c_str(), 0444), 0);
    ASSERT_EQ(chmod(closedFolder.Folder().c_str(), 0555), 0);
    std::string refusal;
    std::vector<std::string> notes, unheld;
    {
        kvtest::FolderRightsHold rights;
        LibraryLocks locks, second;
        ASSERT_TRUE(locks.Take({lockedFile.Folder(), closedFolder.Folder()}, &refusal, &notes, &unheld)) << refusal;
        EXPECT_FALSE(second.Take({lockedFile.Folder()}, &refusal, &notes, &unheld));
        EXPECT_EQ(refusal, "library folder '" + lockedFile.Folder() +
                               "' is in use by another korvan session (process 2147483646); end that session first "
                               "(its lock: " + lockFile + ")");
    }
    chmod(closedFolder.Folder().c_str(), 0755);
    EXPECT_EQ(notes, std::vector<std::string>{"library folder '" + lockedFile.Folder() +
                                              "': took over the session lock of process 2147483646, which has ended"});
    EXPECT_EQ(unheld, std::vector<std::string>{"library folder '" + closedFolder.Folder() +
                                               "': the session lock cannot be taken (" +
                                               closedFolder.PathOf(LibraryLocks::kFileName) + ": Permission denied)"});
    EXPECT_FALSE(fs::exists(closedFolder.PathOf(LibraryLocks::kFileName)));
}

} // namespace
