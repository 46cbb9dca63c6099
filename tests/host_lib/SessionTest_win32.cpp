// The tests of SessionTest_posix.cpp need what a Windows file system under Wine
// cannot have; they are there, skipped with the reason.
#include <gtest/gtest.h>

namespace {

TEST(SessionReadWholeTest, NoPartIsWrittenWhileTheLastLoadMissedAFolder)
{
    GTEST_SKIP() << "a folder cannot be closed to reading under Wine (it keeps no access lists)";
}

} // namespace
