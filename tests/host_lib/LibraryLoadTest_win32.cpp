// The tests of LibraryLoadTest_posix.cpp need what a Windows file system under Wine
// cannot have; they are there, skipped with the reason.
#include <gtest/gtest.h>

namespace {

TEST(LibraryLoadTest, AFileWhoseNameTheLibraryCannotHoldIsRefusedWithItsName)
{
    GTEST_SKIP() << "file names on Windows are UTF-16 and take no control characters: none of these names can be made";
}

TEST(LibraryLoadTest, NamesThatDifferOnlyInLetterCaseGetANoteNamingTheOneASearchFinds)
{
    GTEST_SKIP() << "the file system folds letter case: names that differ only in it are one file";
}

TEST(LibraryLoadTest, AFolderThatCannotBeReadIsNamedWithTheReasonAndTheOthersLoad)
{
    GTEST_SKIP() << "a folder cannot be closed to reading under Wine (it keeps no access lists)";
}

TEST(LibraryLoadTest, ALibraryFolderThatIsNoneOrCannotBeReadIsNamedWithWhatIsWrong)
{
    GTEST_SKIP() << "a folder cannot be closed to reading under Wine (it keeps no access lists)";
}

} // namespace
