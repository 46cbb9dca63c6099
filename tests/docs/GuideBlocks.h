// The code blocks of a guide and where each one says it comes from.
//
// A block is a fenced code block (```) directly after a marker line:
//
//     <!-- from: examples/library/Regale/Regal-Container.part -->
//     <!-- from library copy: Regale/Regale-Sammlung.qbm -->
//     <!-- from session: Sitzung.txt -->
//
// "from" names a file of the repository (a .qbm file as `korvan part show` prints it);
// "from library copy" a part file of the example library after the example session, as
// `korvan part show` prints it; "from session" the transcript of a session (see
// ExampleRuns.h).
#pragma once

#include <string>
#include <vector>

namespace docs {

struct GuideBlock {
    enum class Source { File, LibraryCopy, Session };
    int line = 0;        // the marker's line, from 1
    Source source = Source::File;
    std::string name;    // the path or the session
    std::vector<std::string> lines;
};

// The marked blocks of a guide's text; `faults` gets a line for every block without a
// marker, marker without a block and block that is not closed.
std::vector<GuideBlock> ReadGuideBlocks(const std::string& text, std::vector<std::string>* faults);

// True when the block's lines stand as consecutive lines of `text`, each after the
// same run of blanks (a session transcript indents what it shows).
bool ContainsLines(const std::string& text, const std::vector<std::string>& block);

std::vector<std::string> SplitLines(const std::string& text);

} // namespace docs
