// The session lock where the file system is Windows's: a lock file marked read-only.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>

#include "TestLibrary.h"
#include "kvhost/library/LibraryLock.h"
#include "kvplatform/IO.h"

namespace {

using kvhost::LibraryLocks;

// A lock file this session may not write is opened for reading by this process alone,
// which refuses the next session as well.
TEST(LibraryLockRightsTest, AReadOnlyLockFileIsHeldForReadingAndRefusesTheNextSession)
{
    kvtest::TestLibrary library;
    const std::string lockFile = library.PathOf(LibraryLocks::kFileName);
    const std::wstring wide = IO::PathFromUtf8(lockFile).wstring();
    std::ofstream(IO::PathFromUtf8(lockFile)) << "2147483646\n";
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
    std::string refusal;
    std::vector<std::string> notes, unheld;
    {
        LibraryLocks locks, second;
        ASSERT_TRUE(locks.Take({library.Folder()}, &refusal, &notes, &unheld)) << refusal;
        EXPECT_TRUE(unheld.empty()) << unheld.front();
        EXPECT_FALSE(second.Take({library.Folder()}, &refusal, &notes, &unheld));
        // Wine run by root writes a read-only file all the same, and the id is then this process's.
        EXPECT_EQ(refusal.rfind("library folder '" + library.Folder() + "' is in use by another korvan session", 0), 0u)
            << refusal;
    }
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
}

} // namespace
