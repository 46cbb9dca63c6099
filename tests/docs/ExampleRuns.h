// The runs whose output the guides quote, each done once per test run:
//
// - the example session, "Sitzung.txt": examples/Sitzung.txt on the example library
//   and plan, as scripts/run-example.sh runs it, with the same transcript;
// - a few more sessions on the example library that bring up the add-on's other
//   alerts and its quiet second refresh, and the session that follows the example
//   session on its library (the table in ExampleRuns.cpp names them);
// - the runs of `korvan part` in CommandRuns.h, and the guide's walkthrough of a first
//   library in Walkthrough.h, which count as sessions here;
// - the library copy: every part file of the example library after the example
//   session, as `korvan part show` prints it.
#pragma once

#include <string>
#include <vector>

#include "kvhost/session/RunOptions.h"

namespace docs {

bool IsSession(const std::string& name);

// The transcript of a session, as `korvan run --script` writes it.
const std::string& SessionTranscript(const std::string& name);

// A part file of the library copy (path relative to the library, e.g.
// "Regale/Regale-Sammlung.qbm") in its printed source form; empty when there is none.
std::string LibraryCopyPart(const std::string& relativePath);

// The lines of a text file.
std::vector<std::string> ReadLines(const std::string& path);

// The transcript of a session of `lines` with `options`, as `korvan run --script` writes
// it; with `failScriptRead` the host fails the first script read after the start.
// `what` names the session in failures.
std::string ScriptedSession(const std::string& what, const kvhost::RunOptions& options,
                            const std::vector<std::string>& lines, bool failScriptRead = false);

// A part file in its printed source form; empty, with `error` set, when it cannot be read.
std::string PrintedPart(const std::string& path, std::string* error);

} // namespace docs
