/*
 * Compares UnifiedDiff's output, byte for byte, with hunks written out by hand. Each case gives
 * two texts, and the test puts the two header lines in front of the expected hunks.
 */
#include <gtest/gtest.h>

#include "kvhost/text/UnifiedDiff.h"

namespace {

struct DiffCase {
    const char* what;
    const char* before;
    const char* after;
    const char* hunks;  // without the two header lines; "" for equal texts
};

const DiffCase kCases[] = {
    {"equal", "a\nb\n", "a\nb\n", ""},
    {"a changed line amid context", "1\n2\n3\n4\n5\n6\n7\n8\n9\n", "1\n2\n3\n4\nV\n6\n7\n8\n9\n",
     "@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+V\n 6\n 7\n 8\n"},
    {"a new file", "", "x\ny\n", "@@ -0,0 +1,2 @@\n+x\n+y\n"},
    {"a file emptied", "x\n", "", "@@ -1 +0,0 @@\n-x\n"},
    {"two changes far apart are two hunks", "a\n1\n2\n3\n4\n5\n6\n7\n8\nb\n", "A\n1\n2\n3\n4\n5\n6\n7\n8\nB\n",
     "@@ -1,4 +1,4 @@\n-a\n+A\n 1\n 2\n 3\n@@ -7,4 +7,4 @@\n 6\n 7\n 8\n-b\n+B\n"},
    {"two changes near each other are one hunk", "a\n1\n2\nb\n", "A\n1\n2\nB\n", "@@ -1,4 +1,4 @@\n-a\n+A\n 1\n 2\n-b\n+B\n"},
    {"an added line keeps what it moves down", "a\nc\n", "a\nb\nc\n", "@@ -1,2 +1,3 @@\n a\n+b\n c\n"},
    {"a last line without its end", "a\nb", "a\nb\n",
     "@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+b\n"},
};

TEST(UnifiedDiff, GivesTheHunksOfDiffU)
{
    for (const DiffCase& c : kCases) {
        const std::string diff = kvhost::UnifiedDiff(c.before, c.after, "a/x", "b/x");
        // Equal texts give an empty diff, without even the headers.
        const std::string expected = *c.hunks ? std::string("--- a/x\n+++ b/x\n") + c.hunks : std::string();
        EXPECT_EQ(diff, expected) << c.what;
    }
}

} // namespace
