// The runs of `korvan part` whose output the guides quote, each done once per test run
// on a fresh copy of the example library's sources. The transcript is the command line
// after "$ ", then what it printed (standard output, then standard error), with the
// copy's folder left out of every path, "/" between folders on every system, and each
// unique ID shown as {...}-{...}, since a build gives fresh ones.
#pragma once

#include <string>

namespace docs {

bool IsCommandRun(const std::string& name);
const std::string& CommandTranscript(const std::string& name);

} // namespace docs
