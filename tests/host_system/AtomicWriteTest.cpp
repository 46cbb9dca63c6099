// A crash-safe write replaces a file whole, with its permissions, and leaves nothing
// beside it; a whole-file read and a write that cannot start say which file and why.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "TempFolder.h"
#include "kvhost/system/FileSystem.h"

namespace kvhost {
namespace {

namespace fs = std::filesystem;

TEST(PartFiles, AtomicWriteReplacesTheFileAndKeepsItsPermissions)
{
    TempFolder dir;
    std::string error;
    const std::string path = dir / "Teil.qbm";
    ASSERT_TRUE(WriteFileAtomically(path, {1, 2, 3}, &error)) << error;
    ::chmod(path.c_str(), 0640);  // on Windows: not read-only
    const fs::perms before = fs::status(IO::PathFromUtf8(path)).permissions();
    ASSERT_TRUE(WriteFileAtomically(path, {4, 5}, &error)) << error;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(path, &bytes, &error)) << error;
    EXPECT_EQ(bytes, (std::vector<uint8_t>{4, 5}));
    EXPECT_EQ(fs::status(IO::PathFromUtf8(path)).permissions(), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << "no temporary file is left";

    EXPECT_FALSE(WriteFileAtomically(dir / "fehlt/Teil.qbm", {1}, &error));
    EXPECT_EQ(error.rfind(dir / "fehlt/Teil.qbm: cannot create a temporary file beside it", 0), 0u) << error;
    EXPECT_FALSE(ReadWholeFile(dir / "fehlt.qbm", &bytes, &error));
    EXPECT_EQ(error, dir / "fehlt.qbm: cannot open (No such file or directory)");
}


} // namespace
} // namespace kvhost
