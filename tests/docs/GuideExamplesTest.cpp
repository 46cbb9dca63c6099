// Every code block of the guides in docs/ stands, line for line, in the file, the
// library copy or the session transcript that its marker names.
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "ExampleRuns.h"
#include "GuideBlocks.h"

namespace {

namespace fs = std::filesystem;
using docs::GuideBlock;

const std::string kSourceDir = MIRELO_SOURCE_DIR;

std::string ReadText(const std::string& path)
{
    // Binary, so line ends arrive as they are in the file. One that cannot be read is a recorded
    // failure and gives an empty text, in which no block is found.
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Guide {
    std::string path;  // relative to the repository
    std::vector<GuideBlock> blocks;
    std::vector<std::string> faults;
};

const std::vector<Guide>& Guides()
{
    // Read on the first call and shared by the tests. Only docs/ itself is searched, not its
    // subfolders, and the order of the guides is whatever the file system gives.
    static const std::vector<Guide> guides = [] {
        std::vector<Guide> found;
        for (const auto& entry : fs::directory_iterator(kSourceDir + "/docs")) {
            if (entry.path().extension() != ".md")
                continue;
            Guide guide;
            // Put together with "/" by hand, so that the comparison with a guide's path below
            // works on every system.
            guide.path = "docs/" + entry.path().filename().string();
            guide.blocks = docs::ReadGuideBlocks(ReadText(entry.path().string()), &guide.faults);
            found.push_back(std::move(guide));
        }
        return found;
    }();
    return guides;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// What the block is checked against.
std::string SourceText(const GuideBlock& block)
{
    switch (block.source) {
    case GuideBlock::Source::File: {
        const std::string path = kSourceDir + "/" + block.name;
        // A part file is compared in its printed source form, as a guide cannot quote its bytes.
        if (fs::path(path).extension() != ".qbm")
            return ReadText(path);
        std::string error;
        const std::string printed = docs::PrintedPart(path, &error);
        EXPECT_EQ(error, "");
        return printed;
    }
    case GuideBlock::Source::LibraryCopy: {
        const std::string printed = docs::LibraryCopyPart(block.name);
        // An empty text is how LibraryCopyPart reports a missing part; the check here names it.
        EXPECT_NE(printed, "") << "the library copy has no " << block.name;
        return printed;
    }
    case GuideBlock::Source::Session:
        // Also covers the runs of `korvan part`, which SessionTranscript passes on.
        return docs::SessionTranscript(block.name);
    }
    return std::string();
}

TEST(GuideBlocks, TheLineMatcherWantsConsecutiveLinesUnderOneIndent)
{
    // Five lines: "a", "  b", "  \tc", "  " and "d". The block "b", "\tc", "" fits under two
    // blanks; with "d" added it fails, because "  d" would be needed.
    const std::string text = "a\n  b\n  \tc\n  \nd\n";
    struct Case {
        std::vector<std::string> block;
        bool found;
    } cases[] = {
        {{"a", "  b"}, true},
        {{"b", "\tc", ""}, true},   // the indent of a blank line is all it holds
        {{"\tc"}, true},
        {{"b", "c"}, false},        // a tab is not a blank
        {{"a", "b"}, false},        // one indent for all lines
        {{"b", "d"}, false},        // consecutive lines only
        {{"b", "\tc", "", "d"}, false},
        {{"x"}, false},
        {{}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(docs::ContainsLines(text, c.block), c.found) << Joined(c.block);
}

TEST(GuideBlocks, MarkersAreReadAndUnmarkedBlocksAreFaults)
{
    const std::string text = "text\n"
                             "<!-- from: examples/Sitzung.txt -->\n"
                             "```\nlist\n\n```\n"
                             "<!-- from session: Sitzung.txt -->\n"
                             "```text\n> list\n```\n"
                             "```\nunmarked\n```\n"
                             "<!-- from library copy: Regale/Regale-Sammlung.qbm -->\n"
                             "\n"
                             "<!-- from: examples/README.md -->\n"
                             "```\nnot closed\n";
    std::vector<std::string> faults;
    const std::vector<GuideBlock> blocks = docs::ReadGuideBlocks(text, &faults);
    // Fatal, because the checks below index both blocks.
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].line, 2);
    EXPECT_EQ(blocks[0].source, GuideBlock::Source::File);
    EXPECT_EQ(blocks[0].name, "examples/Sitzung.txt");
    EXPECT_EQ(blocks[0].lines, (std::vector<std::string>{"list", ""}));
    EXPECT_EQ(blocks[1].source, GuideBlock::Source::Session);
    EXPECT_EQ(blocks[1].lines, (std::vector<std::string>{"> list"}));
    EXPECT_EQ(faults, (std::vector<std::string>{"line 11: a code block without a marker",
                                                "line 14: a marker without a code block after it",
                                                "line 16: a code block that is not closed"}));
}

TEST(Guides, EveryCodeBlockNamesWhereItComesFrom)
{
    // With no guides the loop would check nothing and still pass.
    ASSERT_FALSE(Guides().empty());
    bool authorsGuide = false;
    for (const Guide& guide : Guides()) {
        SCOPED_TRACE(guide.path);
        // Compared with an empty list rather than by size, so that a failure prints the faults
        // themselves.
        EXPECT_EQ(guide.faults, std::vector<std::string>{});
        for (const GuideBlock& block : guide.blocks) {
            // Looks the name up without playing the session. Names of files and parts are put to
            // the test when SourceText reads them.
            if (block.source == GuideBlock::Source::Session) {
                EXPECT_TRUE(docs::IsSession(block.name)) << "line " << block.line << ": " << block.name;
            }
        }
        if (guide.path == "docs/library-authors-guide.md") {
            authorsGuide = true;
            // Indexed by GuideBlock::Source in its declared order: File 0, LibraryCopy 1, Session
            // 2. Another kind needs a larger array.
            int kinds[3] = {};
            for (const GuideBlock& block : guide.blocks)
                ++kinds[int(block.source)];
            EXPECT_GT(kinds[0], 0);
            EXPECT_GT(kinds[1], 0);
            EXPECT_GT(kinds[2], 0);
        }
    }
    // Fails when the guide is renamed or gone, since the counts above would then be skipped
    // unnoticed.
    EXPECT_TRUE(authorsGuide);
}

TEST(Guides, EveryBlockStandsInItsSource)
{
    for (const Guide& guide : Guides()) {
        for (const GuideBlock& block : guide.blocks) {
            // Names the guide, line and source for failures inside SourceText as well. None of the
            // checks in this loop is fatal, so one run reports every block that does not fit.
            SCOPED_TRACE(guide.path + ":" + std::to_string(block.line) + ": " + block.name);
            const std::string source = SourceText(block);
            EXPECT_TRUE(docs::ContainsLines(source, block.lines))
                << "the block\n" << Joined(block.lines) << "is not in\n" << source;
        }
    }
}

} // namespace
