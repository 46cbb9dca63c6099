// The words of a plan's or a session script's line: blanks part them, double quotes
// keep blanks inside one word, and a quote left open is an error, not a word cut short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvhost/text/Words.h"

namespace kvhost {
namespace {

struct Line {
    const char* text;
    std::vector<std::string> words;
};

TEST(Words, BlanksPartWordsAndQuotesKeepThemInside)
{
    const Line lines[] = {
        {"Regal \"Regal links\"  0 0 0  0.80\t0.40 1.90 *", {"Regal", "Regal links", "0", "0", "0", "0.80", "0.40", "1.90", "*"}},
        {"select Regal-Container\r\n", {"select", "Regal-Container"}},  // a line of a file with CR LF
        {"name \"\"", {"name", ""}},                                    // an empty name is a word
        {"  \t ", {}},
        {"", {}},
        {"\"Schrank Wei\xC3\x9F\"", {"Schrank Wei\xC3\x9F"}},
    };
    for (const Line& line : lines) {
        std::vector<std::string> words = {"left from before"};
        std::string error;
        EXPECT_TRUE(SplitWords(line.text, &words, &error)) << line.text << ": " << error;
        EXPECT_EQ(words, line.words) << line.text;
    }
}

TEST(Words, AQuoteLeftOpenIsAnError)
{
    std::vector<std::string> words;
    std::string error;
    EXPECT_FALSE(SplitWords("Regal \"Regal links 0 0 0", &words, &error));
    EXPECT_EQ(error, "a double quote is not closed");
}

TEST(Words, OnlyBlankLinesAndCommentsHoldNothingToDo)
{
    const std::pair<const char*, bool> lines[] = {
        {"", true}, {" \t\r\n", true}, {"# kind  name", true}, {"   # indented", true},
        {"menu", false}, {"menu # the save command", false}, {"\"#\"", false},
    };
    for (const auto& [line, nothing] : lines)
        EXPECT_EQ(IsBlankOrComment(line), nothing) << line;
}

} // namespace
} // namespace kvhost
