// The crash tests of TornWriteTest_posix.cpp end a copy of the test process, made with
// fork, in the middle of a write. Windows has no fork; the tests are there, skipped.
#include <gtest/gtest.h>

namespace robustness {
namespace {

constexpr char kNoFork[] = "needs fork: the flow must crash in a copy of this process";

TEST(TornWrite, LeavesTheOldFileWholeAndNoTemporaryOnceTheLibraryIsLoadedAgain)
{
    GTEST_SKIP() << kNoFork;
}

TEST(LeftoverTemporaries, OnlyThoseOfAPartFileWhoseWriterIsGoneAreRemoved)
{
    GTEST_SKIP() << kNoFork << " (a process id that has ended)";
}

} // namespace
} // namespace robustness
