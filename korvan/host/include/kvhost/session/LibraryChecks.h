// The build's checks of collection macros (part/SourceChecks.h) over the part files of
// the loaded library, as they are on disk: what a dry run reports beside the problems
// that keep a session from writing.
#pragma once

#include <string>
#include <vector>

#include "kvhost/services/Host.h"

namespace kvhost {

// One finding a line, "<path> (as `korvan part show` prints it):<line>: <what, and what
// to do>": the line is one of the text `korvan part show <path>` prints, since a part
// file has no lines of its own.
std::vector<std::string> LibraryCheckFindings(const Host& host);

} // namespace kvhost
