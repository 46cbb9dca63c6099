// The session lock on lock files and folders closed by their permission bits (skipped
// where a folder cannot be closed so).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "FileContents.h"
#include "FileSystemAbilities.h"
#include "FolderRightsHold.h"
#include "TestLibrary.h"
#include "kvhost/library/LibraryLock.h"

namespace {

namespace fs = std::filesystem;
using kvhost::LibraryLocks;

// A lock file this session may not write (another user's) is held through a
// descriptor opened for reading, which refuses the next session as well, and is
// replaced by one naming this process where the folder lets it; a folder that takes
// no lock file gives a session that may not write, with the reason.
TEST(LibraryLockRightsTest, ALockFileThatCannotBeWrittenIsHeldForReadingAndAFolderClosedToItIsNamedAsUnheld)
{
    if (!kvtest::CanCloseFolders(kvtest::TestLibrary().Folder()))
        GTEST_SKIP() << "a folder cannot be closed to new files under Wine (it keeps no access lists)";
    const std::string mine = std::to_string(getpid());
    struct Case {
        const char* label;
        bool lockFile;             // one left behind, closed to writing
        mode_t folderMode;
        std::string busyHolder;    // what the refusal of a second session names
        std::string namedId;       // first in the lock file while it is held
        bool unheld;
    } cases[] = {
        {"ReplacedInAnOpenFolder", true, 0755, " (process " + mine + ")", mine + "\n", false},
        {"HeldForReadingInAClosedFolder", true, 0555, " (its process cannot be named here)", "2147483646\n", false},
        {"NoneInAClosedFolder", false, 0555, "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        kvtest::TestLibrary library;
        const std::string lockFile = library.PathOf(LibraryLocks::kFileName);
        if (c.lockFile) {
            std::ofstream(lockFile) << "2147483646\n";
            ASSERT_EQ(chmod(lockFile.c_str(), 0444), 0);
        }
        ASSERT_EQ(chmod(library.Folder().c_str(), c.folderMode), 0);
        std::string refusal;
        std::vector<std::string> notes, unheld;
        {
            kvtest::FolderRightsHold rights;
            LibraryLocks locks, second;
            ASSERT_TRUE(locks.Take({library.Folder()}, &refusal, &notes, &unheld)) << refusal;
            const std::string contents = kvtest::FileContents(lockFile);
            EXPECT_EQ(contents.substr(0, contents.find('\n') + 1), c.namedId);
            EXPECT_EQ(second.Take({library.Folder()}, &refusal, &notes, &unheld), c.unheld);
            if (!c.unheld) {
                EXPECT_EQ(refusal, "library folder '" + library.Folder() + "' is in use by another korvan session" +
                                       c.busyHolder + "; end that session first (its lock: " + lockFile + ")");
            }
        }
        chmod(library.Folder().c_str(), 0755);
        EXPECT_EQ(notes, c.lockFile ? std::vector<std::string>{"library folder '" + library.Folder() +
                                                               "': took over the session lock of a session "
                                                               "that has ended"}
                                    : std::vector<std::string>{});
        EXPECT_EQ(unheld, c.unheld ? std::vector<std::string>(2, "library folder '" + library.Folder() +
                                                                     "': the session lock cannot be taken (" +
                                                                     lockFile + ": Permission denied)")
                                   : std::vector<std::string>{});
        EXPECT_EQ(fs::exists(lockFile), c.folderMode == 0555 && c.lockFile) << "left only where it cannot go";
    }
}

} // namespace
