// The options of `korvan run`.
#pragma once

#include <string>
#include <vector>

namespace kvhost {

struct RunOptions {
    std::string addOn;                  // --addon FILE
    std::vector<std::string> libraries; // --library DIR... (one or more, in order)
    std::string plan;                   // --plan FILE
    std::string script;                 // --script FILE: commands and answers, unattended
    bool trace = false;                 // --trace: every library event, also at a terminal
    bool debug = false;                 // --debug: the debug output shown in the session
    bool dryRun = false;                // --dry-run: writes kept in memory, a report at the end
    std::string json;                   // --json FILE: the dry run's report as JSON
    bool help = false;
};

// False with a message for the user.
bool ParseRunOptions(int argc, char** argv, RunOptions* options, std::string* error);
std::string RunUsage();

} // namespace kvhost
