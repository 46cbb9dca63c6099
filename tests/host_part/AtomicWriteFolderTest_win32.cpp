// The folder tests of AtomicWriteFolderTest_posix.cpp: on Windows MoveFileExW makes
// the move durable itself, and there is no folder flush that could fail, so they are
// there, skipped.
#include <gtest/gtest.h>

namespace kvhost {
namespace {

TEST(PartFiles, AtomicWriteFailsWhenTheFolderFlushFails)
{
    GTEST_SKIP() << "Windows flushes no folder after a move: MoveFileExW with write-through makes it durable";
}

TEST(PartFiles, AtomicWriteIsRefusedWhereTheFolderCannotBeOpened)
{
    GTEST_SKIP() << "Windows opens no folder to make a move durable";
}

} // namespace
} // namespace kvhost
