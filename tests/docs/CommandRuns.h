// The runs of `korvan part` whose output the guides quote, each done once per test run
// on a fresh copy of the example library's sources. The transcript is the command line
// after "$ ", then what it printed (standard output, then standard error), with the
// copy's folder left out of every path, "/" between folders on every system, and each
// unique ID shown as {...}-{...}, since a build gives fresh ones.
#pragma once

#include <string>
#include <vector>

namespace docs {

bool IsCommandRun(const std::string& name);
const std::string& CommandTranscript(const std::string& name);

// Runs `korvan ARGS`, a part command, and gives its transcript as above. Operands that
// begin with "examples/" or "mirelo/" name the repository's files, other operands
// files in `work`, whose path the transcript leaves out.
std::string PartCommandTranscript(const std::vector<std::string>& args, const std::string& work);

// Takes the "identity" line out of the part source at `source`.
void DropIdentityLine(const std::string& source);

} // namespace docs
