// The tests' temporary folder: without a system temporary folder the test fails
// instead of writing at the file-system root.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "TempFolder.h"

namespace {

TEST(TempFolderTest, NoTemporaryFolderFailsTheTestInsteadOfNamingTheRoot)
{
    const char* saved = std::getenv("TMPDIR");
    const std::optional<std::string> before = saved ? std::optional<std::string>(saved) : std::nullopt;
    setenv("TMPDIR", "/nonexistent-temporary-folder", 1);
    std::optional<std::string> made;
    try {
        TempFolder folder;
        made = folder / "name";
    } catch (const std::runtime_error&) {
    }
    if (before)
        setenv("TMPDIR", before->c_str(), 1);
    else
        unsetenv("TMPDIR");
    EXPECT_EQ(made, std::nullopt) << "a path was made: " << made.value_or("");
}

} // namespace
