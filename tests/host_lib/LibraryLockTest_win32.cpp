// The tests of LibraryLockTest_posix.cpp need what a Windows file system under Wine
// cannot have; they are there, skipped with the reason.
#include <gtest/gtest.h>

namespace {

TEST(LibraryLockRightsTest, ALockFileThatCannotBeWrittenIsHeldForReadingAndAFolderClosedToItIsNamedAsUnheld)
{
    GTEST_SKIP() << "a file or folder cannot be closed to this process under Wine (it keeps no access lists)";
}

} // namespace
