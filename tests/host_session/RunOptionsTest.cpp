// The options of `korvan run`.
#include <gtest/gtest.h>

#include "kvhost/session/RunOptions.h"

namespace {

using kvhost::RunOptions;

// Each test states a command line as a list and checks the resulting options or error text through
// this helper. The list starts at the first option, with no program name. It is taken by value
// because the parser gets mutable pointers into these strings.
bool Parse(std::vector<std::string> args, RunOptions* options, std::string* error)
{
    std::vector<char*> argv;
    // By reference: pointers into a per-iteration copy would dangle.
    for (std::string& arg : args)
        argv.push_back(arg.data());
    return kvhost::ParseRunOptions(int(argv.size()), argv.data(), options, error);
}

TEST(RunOptionsTest, TakesTheAddOnSeveralLibraryFoldersThePlanAndTheScript)
{
    RunOptions options;
    std::string error;
    // One --library takes values up to the next option, and a repeated one appends: "a b", then
    // "c", gives a, b, c.
    ASSERT_TRUE(Parse({"--addon", "Mirelo.kvx", "--library", "a", "b", "--plan", "p.plan", "--library", "c",
                       "--script", "s.txt"},
                      &options, &error))
        << error;
    EXPECT_EQ(options.addOn, "Mirelo.kvx");
    EXPECT_EQ(options.libraries, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(options.plan, "p.plan");
    EXPECT_EQ(options.script, "s.txt");
    EXPECT_FALSE(options.help);
    EXPECT_FALSE(options.debug);
}

// The debug output is off unless asked for, and the help names the option.
TEST(RunOptionsTest, DebugIsOffUnlessAskedFor)
{
    RunOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"--addon", "x.kvx", "--debug", "--library", "a"}, &options, &error)) << error;
    EXPECT_TRUE(options.debug);
    EXPECT_EQ(options.libraries, std::vector<std::string>{"a"});
    EXPECT_NE(kvhost::RunUsage().find("--debug"), std::string::npos);
}

TEST(RunOptionsTest, RefusesWhatIsMissingOrUnknownAndNamesIt)
{
    struct Case {
        std::vector<std::string> args;
        const char* named;
    } cases[] = {
        {{"--library", "a"}, "--addon"},
        {{"--addon", "x.kvx"}, "--library"},
        {{"--addon", "x.kvx", "--library"}, "--library"},
        {{"--addon", "--library", "a"}, "--addon"},
        {{"--addon", "x.kvx", "--library", "a", "--plot", "p"}, "--plot"},
    };
    for (const Case& c : cases) {
        RunOptions options;
        // Fresh for each case, so an earlier message cannot satisfy the search.
        std::string error;
        EXPECT_FALSE(Parse(c.args, &options, &error));
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
    RunOptions options;
    std::string error;
    // Help alone parses, although --addon and --library are otherwise required.
    EXPECT_TRUE(Parse({"--help"}, &options, &error));
    EXPECT_TRUE(options.help);
}

} // namespace
