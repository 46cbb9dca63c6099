// The session's lock on its library folders.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "TestLibrary.h"
#include "kvhost/library/LibraryLock.h"
#include "FileSystemAbilities.h"

namespace {

namespace fs = std::filesystem;
using kvhost::LibraryLocks;

// Tests that LibraryLocks lets one holder at a time have a library folder, by means of a lock file
// that holds the process number and a line feed. Each test calls Take on folders of the fixture's
// two libraries, compares the refusal or the notes it fills in, and then reads the disk to see
// what Take or Release left there.
std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class LibraryLockTest : public testing::Test {
protected:
    kvtest::TestLibrary library, other;
    // Built from library, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    const std::string lockFile = library.PathOf(LibraryLocks::kFileName);
    std::string refusal;
    std::vector<std::string> notes;
};

TEST_F(LibraryLockTest, AFolderIsHeldByOneHolderAtATimeAndLeftWithoutALockFile)
{
    if (!kvtest::CanMakeLinks(other.Folder()))
        GTEST_SKIP() << "this file system makes no links";
    fs::create_directory_symlink(library.Folder(), other.PathOf("Verweis"));
    LibraryLocks first;
    // The same folder twice, once through a link: one lock.
    ASSERT_TRUE(first.Take({library.Folder(), other.PathOf("Verweis"), other.Folder()}, &refusal, &notes)) << refusal;
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(Contents(lockFile), std::to_string(getpid()) + "\n");

    // Both holders live in this process, so the refusal shows that a lock belongs to the object
    // and not to the process; the number in the message is therefore our own.
    LibraryLocks second;
    EXPECT_FALSE(second.Take({library.Folder()}, &refusal, &notes));
    EXPECT_EQ(refusal, "library folder '" + library.Folder() + "' is in use by another korvan session (process " +
                           std::to_string(getpid()) + "); end that session first (its lock: " + lockFile + ")");
    // A refused holder keeps nothing: the other folder is free again.
    LibraryLocks third;
    EXPECT_FALSE(third.Take({other.Folder(), library.Folder()}, &refusal, &notes));
    EXPECT_TRUE(fs::exists(other.PathOf(LibraryLocks::kFileName))) << "still the first holder's";

    first.Release();
    EXPECT_FALSE(fs::exists(lockFile));
    EXPECT_FALSE(fs::exists(other.PathOf(LibraryLocks::kFileName)));
    // A refused holder stays usable: the same object gets the folder once the first has released
    // it.
    EXPECT_TRUE(second.Take({library.Folder()}, &refusal, &notes)) << refusal;
}

TEST_F(LibraryLockTest, ALockFileOfAnEndedProcessIsTakenOverWithANote)
{
    // The temporary stream closes at the end of the statement, so the number is on the disk before
    // Take reads it.
    std::ofstream(lockFile) << "2147483646\n";  // nobody holds its lock
    LibraryLocks locks;
    ASSERT_TRUE(locks.Take({library.Folder()}, &refusal, &notes)) << refusal;
    EXPECT_EQ(notes, std::vector<std::string>{"library folder '" + library.Folder() +
                                              "': took over the session lock of process 2147483646, which has ended"});
    EXPECT_EQ(Contents(lockFile), std::to_string(getpid()) + "\n");
}

TEST_F(LibraryLockTest, ALockFileThatIsALinkIsNotFollowed)
{
    const std::string target = other.PathOf("Wichtig.txt");
    std::ofstream(target) << "Inhalt";
    if (!kvtest::CanMakeLinks(other.Folder()))
        GTEST_SKIP() << "this file system makes no links";
    fs::create_symlink(target, lockFile);
    LibraryLocks locks;
    // Take succeeds although the folder gets no lock; the reason comes as a note, not as a
    // refusal.
    ASSERT_TRUE(locks.Take({library.Folder()}, &refusal, &notes)) << refusal;
    ASSERT_EQ(notes.size(), 1u);
    // Matches only the start of the note, since the text after the last colon is left open.
    EXPECT_EQ(notes[0].rfind("library folder '" + library.Folder() + "': no session lock (" + lockFile + ": ", 0), 0u)
        << notes[0];
    // Release must not delete a link it never took as its lock, nor touch the file behind it.
    locks.Release();
    EXPECT_EQ(Contents(target), "Inhalt");
    EXPECT_TRUE(fs::is_symlink(lockFile));
}

} // namespace
