/*
 * Finds the fenced blocks of a guide with the markers above them, and looks for a block's lines in
 * a source text. ReadGuideBlocks goes through the guide once, with ParseMarker and IsFence judging
 * single lines; ContainsLines does the comparison later and knows nothing of markers. Both split
 * text with SplitLines, and nothing is kept between calls.
 */
#include "GuideBlocks.h"

#include <optional>
#include <regex>

namespace docs {

namespace {

bool IsFence(const std::string& line)
{
    // True for an opening fence with a language too, such as "```text"; a fence that is indented
    // does not count.
    return line.rfind("```", 0) == 0;
}

std::optional<GuideBlock> ParseMarker(const std::string& line, int number)
{
    // The whole line has to match, so a marker with blanks before it or text after it is an
    // ordinary line.
    static const std::regex marker(R"(<!-- from( library copy| session)?: (.+) -->)");
    std::smatch match;
    if (!std::regex_match(line, match, marker))
        return std::nullopt;
    GuideBlock block;
    block.line = number;
    // An optional group that took no part compares equal to "", which is the plain "from:" form.
    block.source = match[1] == "" ? GuideBlock::Source::File
                   : match[1] == " library copy" ? GuideBlock::Source::LibraryCopy
                                                 : GuideBlock::Source::Session;
    block.name = match[2];
    return block;
}

} // namespace

std::vector<std::string> SplitLines(const std::string& text)
{
    // A final line break adds no empty line: "a\n\nb\n" gives "a", "" and "b", and an empty text
    // gives none. A carriage return stays in its line.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

std::vector<GuideBlock> ReadGuideBlocks(const std::string& text, std::vector<std::string>* faults)
{
    const std::vector<std::string> lines = SplitLines(text);
    std::vector<GuideBlock> blocks;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int number = int(i + 1);
        std::optional<GuideBlock> block = ParseMarker(lines[i], number);
        if (block) {
            if (i + 1 >= lines.size() || !IsFence(lines[i + 1])) {
                faults->push_back("line " + std::to_string(number) + ": a marker without a code block after it");
                // The next line is then judged afresh, as it may be a marker itself.
                continue;
            }
            // Moves on to the fence, so the contents start at i + 1 with or without a marker.
            ++i;
        } else if (!IsFence(lines[i])) {
            continue;
        } else {
            faults->push_back("line " + std::to_string(number) + ": a code block without a marker");
            block = GuideBlock{};
        }
        size_t j = i + 1;
        for (; j < lines.size() && lines[j] != "```"; ++j)
            block->lines.push_back(lines[j]);
        // A block left open has swallowed the rest of the guide, so it is reported and not
        // returned.
        if (j == lines.size())
            faults->push_back("line " + std::to_string(number) + ": a code block that is not closed");
        else if (block->line != 0)
            blocks.push_back(*block);
        i = j;
    }
    return blocks;
}

bool ContainsLines(const std::string& text, const std::vector<std::string>& block)
{
    // Without this an empty block would be found in any text that has a line.
    if (block.empty())
        return false;
    const std::vector<std::string> lines = SplitLines(text);
    // Written as a sum because the sizes are unsigned: a difference would wrap around for a block
    // longer than the text.
    for (size_t i = 0; i + block.size() <= lines.size(); ++i) {
        const std::string& first = lines[i];
        if (first.size() < block[0].size() ||
            first.compare(first.size() - block[0].size(), std::string::npos, block[0]) != 0)
            continue;
        // The first line settles the indent for the rest: "  b" against "b" gives two blanks, so a
        // following "\tc" must stand as "  \tc".
        const std::string indent = first.substr(0, first.size() - block[0].size());
        if (indent.find_first_not_of(' ') != std::string::npos)
            continue;
        bool all = true;
        for (size_t j = 1; j < block.size() && all; ++j)
            all = lines[i + j] == indent + block[j];
        if (all)
            return true;
    }
    return false;
}

} // namespace docs
