// The owner test of AtomicWriteOwnerTest_posix.cpp: Windows files have no POSIX owner
// and group, so it is there, skipped.
#include <gtest/gtest.h>

namespace kvhost {
namespace {

TEST(PartFiles, AtomicWriteKeepsTheOwnerAndGroupWhereTheSystemAllowsIt)
{
    GTEST_SKIP() << "Windows files have no POSIX owner and group";
}

} // namespace
} // namespace kvhost
