// A file's stamp tells a part file replaced since it was read from the one read, even
// when the new one is as long and was written within the same tick of the clock: the
// crash-safe write makes a new file. A file left alone keeps its stamp.
#include <gtest/gtest.h>

#include <string>

#include "TempFolder.h"
#include "kvhost/system/FileStamp.h"
#include "kvhost/system/FileSystem.h"

namespace kvhost {
namespace {

TEST(FileStamp, ChangesWhenTheFileIsReplacedAndOnlyThen)
{
    TempFolder dir;
    const std::string path = dir / "Teil.qbm";
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, {1, 2, 3}, &error)) << error;
    FileStamp read, unchanged, replaced;
    ASSERT_TRUE(StampOf(path, &read));
    ASSERT_TRUE(StampOf(path, &unchanged));
    EXPECT_EQ(unchanged, read);
    EXPECT_EQ(read.size, 3u);

    ASSERT_TRUE(WriteFileAtomically(path, {4, 5, 6}, &error)) << error;
    ASSERT_TRUE(StampOf(path, &replaced));
    EXPECT_NE(replaced, read);
    EXPECT_EQ(replaced.size, 3u);

    FileStamp none;
    EXPECT_FALSE(StampOf(dir / "fehlt.qbm", &none));
    EXPECT_FALSE(StampOf(dir.path(), &none)) << "a folder is no file";
}

} // namespace
} // namespace kvhost
