// The session's lock on its library folders.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ChildProcess.h"
#include "FileContents.h"
#include "FileSystemAbilities.h"
#include "TestLibrary.h"
#include "kvhost/library/LibraryLock.h"

namespace {

namespace fs = std::filesystem;
using kvhost::LibraryLocks;

class LibraryLockTest : public testing::Test {
protected:
    kvtest::TestLibrary library, other;
    const std::string lockFile = library.PathOf(LibraryLocks::kFileName);
    std::string refusal;
    std::vector<std::string> notes, unheld;

    // The process id a lock file names first, with its line feed.
    std::string NamedId() const
    {
        const std::string contents = kvtest::FileContents(lockFile);
        return contents.substr(0, contents.find('\n') + 1);
    }
};

TEST_F(LibraryLockTest, AFolderIsHeldByOneHolderAtATimeAndLeftWithoutALockFile)
{
    if (!kvtest::CanMakeLinks(other.Folder()))
        GTEST_SKIP() << "this file system makes no links";
    fs::create_directory_symlink(library.Folder(), other.PathOf("Verweis"));
    LibraryLocks first;
    // The same folder twice, once through a link: one lock.
    ASSERT_TRUE(first.Take({library.Folder(), other.PathOf("Verweis"), other.Folder()}, &refusal, &notes, &unheld)) << refusal;
    EXPECT_TRUE(notes.empty());
    EXPECT_TRUE(unheld.empty());
    EXPECT_EQ(NamedId(), std::to_string(getpid()) + "\n");

    LibraryLocks second;
    EXPECT_FALSE(second.Take({library.Folder()}, &refusal, &notes, &unheld));
    EXPECT_EQ(refusal, "library folder '" + library.Folder() + "' is in use by another korvan session (process " +
                           std::to_string(getpid()) + "); end that session first (its lock: " + lockFile + ")");
    // A refused holder keeps nothing: the other folder is free again.
    LibraryLocks third;
    EXPECT_FALSE(third.Take({other.Folder(), library.Folder()}, &refusal, &notes, &unheld));
    EXPECT_TRUE(fs::exists(other.PathOf(LibraryLocks::kFileName))) << "still the first holder's";

    first.Release();
    EXPECT_FALSE(fs::exists(lockFile));
    EXPECT_FALSE(fs::exists(other.PathOf(LibraryLocks::kFileName)));
    EXPECT_TRUE(second.Take({library.Folder()}, &refusal, &notes, &unheld)) << refusal;
}

// A lock file names its process by an id that means that process only on the machine
// and in the process namespace it ran in, and only while it runs: the refusal names
// the holder, and the note on a file left behind its ended process, only where the
// file surely means that one. A running process of that id that started at another
// time, an id alone (an older file), or a file of elsewhere names nobody.
TEST_F(LibraryLockTest, ALockFilesProcessIsNamedOnlyWhereTheFileSurelyMeansThatProcess)
{
    std::string record;
    {
        LibraryLocks locks;
        ASSERT_TRUE(locks.Take({library.Folder()}, &refusal, &notes, &unheld)) << refusal;
        record = kvtest::FileContents(lockFile);
    }
    const std::string mine = std::to_string(getpid());
    ASSERT_EQ(record.rfind(mine + "\n", 0), 0u) << record;
    const std::string where = record.substr(mine.size());  // the line feed and what follows the id
    const std::string running = kvtest::ParentProcessId();
    const std::string unnamed = " (its process cannot be named here)";
    struct Case {
        const char* label;
        std::string contents;
        std::string leftBy;   // what the takeover note names
        std::string holder;   // what the refusal names while a session holds the file
        bool ofARunningProcess = false;
    } cases[] = {
        {"ThisProcess", record, "a session that", " (process " + mine + ")"},
        {"AnEndedProcessOfThisMachine", "2147483646" + where, "process 2147483646, which", unnamed},
        {"ARunningProcessThatStartedAtAnotherTime", running + where, "a session that", unnamed, true},
        {"AnIdAlone", "2147483646\n", "a session that", unnamed},
        {"TheIdAloneOfARunningProcess", running + "\n", "a session that", unnamed, true},
        {"AProcessOfElsewhere", "2147483646\nanderswo\n", "a session that", unnamed},
        {"Nothing", "", "a session that", unnamed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.ofARunningProcess && running.empty())
            continue;  // this system tells no other running process's id here
        std::ofstream(lockFile, std::ios::binary) << c.contents;  // nobody holds its lock
        LibraryLocks locks;
        notes.clear();
        ASSERT_TRUE(locks.Take({library.Folder()}, &refusal, &notes, &unheld)) << refusal;
        EXPECT_EQ(notes, std::vector<std::string>{"library folder '" + library.Folder() +
                                                  "': took over the session lock of " + c.leftBy + " has ended"});
        EXPECT_EQ(NamedId(), mine + "\n");
        EXPECT_TRUE(unheld.empty());

        // The held file made to say the case's words; not where the holder keeps others
        // from writing its file (Windows).
        if (!(std::ofstream(lockFile, std::ios::binary) << c.contents) || kvtest::FileContents(lockFile) != c.contents)
            continue;
        LibraryLocks second;
        EXPECT_FALSE(second.Take({library.Folder()}, &refusal, &notes, &unheld));
        EXPECT_EQ(refusal, "library folder '" + library.Folder() + "' is in use by another korvan session" + c.holder +
                               "; end that session first (its lock: " + lockFile + ")");
    }
}

// A place that takes no lock file gives a session that may not write, with the reason;
// the link is not followed.
TEST_F(LibraryLockTest, ALockPlaceThatIsALinkOrAFolderHoldsNoLockAndIsNamedAsUnheld)
{
    const std::string target = other.PathOf("Wichtig.txt");
    std::ofstream(target) << "Inhalt";
    const bool links = kvtest::CanMakeLinks(other.Folder());
    for (const bool isLink : {true, false}) {
        if (isLink && !links)
            continue;  // this file system makes no links
        if (isLink)
            fs::create_symlink(target, lockFile);
        else
            fs::create_directory(lockFile);
        LibraryLocks locks;
        unheld.clear();
        ASSERT_TRUE(locks.Take({library.Folder()}, &refusal, &notes, &unheld)) << refusal;
        EXPECT_TRUE(notes.empty());
        ASSERT_EQ(unheld.size(), 1u);
        EXPECT_EQ(unheld[0].rfind("library folder '" + library.Folder() + "': the session lock cannot be taken (" +
                                      lockFile + ": ",
                                  0),
                  0u)
            << unheld[0];
        locks.Release();
        EXPECT_EQ(kvtest::FileContents(target), "Inhalt");
        EXPECT_TRUE(isLink ? fs::is_symlink(lockFile) : fs::is_directory(lockFile));
        fs::remove(lockFile);
    }
}

// A session on a folder inside one that a session holds, or above it, would rewrite
// the same macros from a catalogue of its own: refused as on the same folder, in both
// orders and by any spelling; folders side by side are no overlap.
TEST_F(LibraryLockTest, AFolderInsideOrAboveAHeldOneIsRefusedAndOneBesideItIsNot)
{
    fs::create_directories(library.PathOf("Regale/Tief"));
    fs::create_directories(library.PathOf("Leuchten"));
    const std::string parentLock = lockFile, childLock = library.PathOf("Regale/" + std::string(LibraryLocks::kFileName));
    struct Case {
        std::string held, second;
        std::string refusal;  // empty: the second is taken too
    } cases[] = {
        {library.Folder(), library.PathOf("Regale"),
         "library folder '" + library.PathOf("Regale") + "' lies inside " + library.Folder() +
             ", which is in use by another korvan session (process " + std::to_string(getpid()) +
             "); end that session first (its lock: " + parentLock + ")"},
        {library.PathOf("Regale"), library.Folder(),
         "library folder '" + library.Folder() + "' holds " + library.PathOf("Regale") +
             ", which is in use by another korvan session (process " + std::to_string(getpid()) +
             "); end that session first (its lock: " + childLock + ")"},
        {library.PathOf("Regale"), library.PathOf("Regale/./Tief/../Tief"), "lies inside"},
        {library.PathOf("Regale/Tief"), library.Folder() + "/Regale/..", "holds"},
        {library.PathOf("Regale"), library.PathOf("Leuchten"), ""},
    };
    for (const Case& c : cases) {
        LibraryLocks first, second;
        ASSERT_TRUE(first.Take({c.held}, &refusal, &notes, &unheld)) << refusal;
        refusal.clear();
        EXPECT_EQ(second.Take({c.second}, &refusal, &notes, &unheld), c.refusal.empty()) << c.second;
        if (c.refusal.size() > 12)
            EXPECT_EQ(refusal, c.refusal);
        else
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
        EXPECT_EQ(fs::exists(fs::path(c.second) / LibraryLocks::kFileName), c.refusal.empty()) << c.second;
    }
    if (!kvtest::CanMakeLinks(other.Folder()))
        return;  // the same through a link needs links
    fs::create_directory_symlink(library.PathOf("Regale"), other.PathOf("Verweis"));
    LibraryLocks first, second;
    ASSERT_TRUE(first.Take({library.Folder()}, &refusal, &notes, &unheld)) << refusal;
    EXPECT_FALSE(second.Take({other.PathOf("Verweis/Tief")}, &refusal, &notes, &unheld));
    EXPECT_NE(refusal.find("lies inside"), std::string::npos) << refusal;
}

} // namespace
