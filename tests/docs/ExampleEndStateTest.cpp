// The example session leaves its library as the next session finds it right: a user who
// runs the example and then a session of their own sees nothing rewritten.
#include <gtest/gtest.h>

#include "ExampleRuns.h"

namespace {

TEST(ExampleEndState, TheNextSessionOnTheExamplesLibraryWritesNothing)
{
    const std::string& example = docs::SessionTranscript("Sitzung.txt");
    ASSERT_NE(example.find("  library parts written: 3 (14 writes), 1 of them new\n"), std::string::npos) << example;
    const std::string& next = docs::SessionTranscript("after-the-example");
    EXPECT_NE(next.find("  [add-on] 'RLPC' 1, 0  (refresh done, nothing modified)\n"), std::string::npos) << next;
    EXPECT_NE(next.find("  library parts written: 0 (0 writes), 0 of them new\n"), std::string::npos) << next;
}

} // namespace
