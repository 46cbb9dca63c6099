// A rewritten part keeps its owner and group: POSIX owners, which Windows files do not
// have in this form, so the test is built for POSIX systems alone.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "TempFolder.h"
#include "kvhost/part/LibPartFile.h"
#include "kvhost/system/FileSystem.h"

namespace kvhost {
namespace {

TEST(PartFiles, AtomicWriteKeepsTheOwnerAndGroupWhereTheSystemAllowsIt)
{
    // A root session must not hand a user's part to root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another owner";
    TempFolder dir;
    std::string error;
    const std::string path = dir / "Makro.qbm";
    ASSERT_TRUE(WriteFileAtomically(path, {1, 2, 3}, &error)) << error;
    ASSERT_EQ(::chown(path.c_str(), 4321, 8765), 0);
    ::chmod(path.c_str(), 0664);
    ASSERT_TRUE(WriteFileAtomically(path, {4, 5}, &error)) << error;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 8765u);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
}

} // namespace
} // namespace kvhost
