// The guide's walkthrough of a first library, done once per test run in a fresh folder,
// step by step as the guide tells it: the build of examples/erste-bibliothek, the first
// session with its save (examples/erste-bibliothek/Sitzung.txt), the rebuild, the
// session after it (Nach-dem-Bau.txt), and the rebuild that the build refuses when the
// container type's source has lost its identity line. Each step's transcript is a
// session here: a build's as CommandRuns.h gives it, a session's after the command line
// that runs it.
#pragma once

#include <string>

namespace docs {

bool IsWalkthroughRun(const std::string& name);
const std::string& WalkthroughTranscript(const std::string& name);

} // namespace docs
