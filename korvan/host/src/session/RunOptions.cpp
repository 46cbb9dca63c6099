/*
 * Turns the arguments of `korvan run` into RunOptions and supplies the usage text. ParseRunOptions
 * reads the arguments in one pass from left to right and checks afterwards what must be present or
 * go together, so the options may come in any order. RunUsage describes the same options by hand,
 * so a change to one of the two needs the matching change in the other.
 */
#include "kvhost/session/RunOptions.h"

#include <cstring>

#include "kvhost/session/Session.h"

namespace kvhost {

std::string RunUsage()
{
    // The adjacent literals join into one text before the std::string is made. The commands are
    // added from Session::CommandHelp(), so their descriptions are not repeated here, and the last
    // literal has to end with the heading that introduces them.
    return std::string("usage: korvan run --addon FILE --library DIR... [--plan FILE] [--script FILE]\n"
           "                  [--trace] [--debug] [--dry-run [--json FILE]]\n"
           "\n"
           "Loads the add-on and the library folders, starts the add-on and sends it the\n"
           "whole-library notification, then takes commands from the terminal, or from\n"
           "the script file. The end of the input at the command prompt ends the session\n"
           "(at a question it cancels the question); the add-on is stopped and unloaded,\n"
           "and what changed in the library is reported.\n"
           "\n"
           "  --addon FILE     the add-on module (.kvx)\n"
           "  --library DIR    a library folder, loaded with its subfolders; give one or\n"
           "                   more, in the order they load (new parts go into the first);\n"
           "                   a part file larger than 256 MiB is refused\n"
           "  --plan FILE      the plan: one element per line,\n"
           "                     kind name x y z width depth height [*]\n"
           "                   a name with blanks in double quotes, \"*\" selects the element\n"
           "  --script FILE    run unattended: the file's commands in order, its answers\n"
           "                   for the questions the add-on asks; - reads them from the\n"
           "                   standard input\n"
           "  --trace          at a terminal too, print every notification, write and\n"
           "                   'RLPC' request instead of the progress lines of the load and\n"
           "                   the refresh (output that is no terminal, and scripts, always\n"
           "                   get them)\n"
           "  --debug          show the debug output of the add-on and the platform in the\n"
           "                   session, each line after \"[debug]\" (without it, none)\n"
           "  --dry-run        a whole session that writes nothing: every write of a library\n"
           "                   part is kept in memory, so the add-on reads back what it\n"
           "                   wrote and the loaded library changes as in a real session;\n"
           "                   no file in the library folders changes, none is made or\n"
           "                   removed (no session lock either: a folder another session\n"
           "                   holds is only noted). At its end a report: each container\n"
           "                   type offered with its macro and the components it calls,\n"
           "                   the add-on's reason for each part passed over, a unified\n"
           "                   diff of each part that would be written (its `show` form),\n"
           "                   and the problems that would keep a session from writing,\n"
           "                   with what the checks of `korvan part build` find in the\n"
           "                   library's part files (at lines of their `korvan part show`).\n"
           "                   An option of run, not a command of its own, since it is the\n"
           "                   same session: a script's saves are dry-run too.\n"
           "  --json FILE      with --dry-run: the report also as JSON into FILE (schema:\n"
           "                   docs/dry-run-report.schema.json, \"version\": 1)\n"
           "\n"
           "exit status:\n"
           "  0  the session ran to its end (with a script: every question answered,\n"
           "     every answer used)\n"
           "  1  the session could not start, or a line of the script failed\n"
           "  2  the command line is wrong\n"
           "  3  the script left a question unanswered, answered one with an answer\n"
           "     that did not fit, or had answers left over (the errors say which)\n"
           "with --dry-run, a session that ran to its end (the script, if any, with every\n"
           "question answered and every answer used; otherwise 1, 2 or 3 as above):\n"
           "  0  nothing would be written and nothing is wrong\n"
           "  1  parts would be written\n"
           "  2  problems were found (the report lists them), or the --json FILE cannot\n"
           "     be written\n"
           "\n"
           "commands, one a line (blank lines and lines starting with # are skipped;\n"
           "a script's answers come before the command that asks):\n") +
           Session::CommandHelp();
}

// Reading starts at argv[0], so the caller passes only what follows the command word; a program
// name left in front would be refused as an unknown argument. A false return comes with a message
// in *error, and *options may then be partly filled. On success *error is not touched.
bool ParseRunOptions(int argc, char** argv, RunOptions* options, std::string* error)
{
    *options = RunOptions();
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        // Takes the next argument as the value and moves i on, so that the loop does not read it
        // again as an option. An argument starting with two dashes is refused as a value: "--plan
        // --trace" reports that --plan needs a value. A single dash passes, which is what lets
        // "--script -" stand for the standard input.
        auto value = [&](std::string* into) {
            if (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0) {
                *error = std::string(arg) + " needs a value";
                return false;
            }
            *into = argv[++i];
            return true;
        };
        // Help ends the parsing at once with success, before the checks for the add-on and the
        // library. The caller therefore has to look at `help` first, since the other options may
        // be empty. An error in an earlier argument is still reported instead.
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            options->help = true;
            return true;
        }
        if (std::strcmp(arg, "--addon") == 0) {
            // Given twice, an option with a single value keeps the last one; --library adds to its
            // list instead.
            if (!value(&options->addOn))
                return false;
        } else if (std::strcmp(arg, "--library") == 0) {
            std::string folder;
            if (!value(&folder))
                return false;
            // The first folder goes through value(), so a bare --library is an error; the words
            // after it are optional. "--library A B --trace" gives A and B, and a later "--library
            // C" adds C behind them. The order matters, since folders load in it and new parts go
            // into the first.
            options->libraries.push_back(folder);
            // --library DIR DIR ...: every following word that is no option
            while (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0)
                options->libraries.push_back(argv[++i]);
        } else if (std::strcmp(arg, "--plan") == 0) {
            if (!value(&options->plan))
                return false;
        } else if (std::strcmp(arg, "--script") == 0) {
            if (!value(&options->script))
                return false;
        } else if (std::strcmp(arg, "--trace") == 0) {
            options->trace = true;
        } else if (std::strcmp(arg, "--debug") == 0) {
            options->debug = true;
        } else if (std::strcmp(arg, "--dry-run") == 0) {
            options->dryRun = true;
        } else if (std::strcmp(arg, "--json") == 0) {
            if (!value(&options->json))
                return false;
        } else {
            *error = std::string("unknown argument '") + arg + "'";
            return false;
        }
    }
    // These checks wait until every argument has been read, and the first that fails gives the
    // message. An empty value counts as missing: --addon "" gets through value() but is caught
    // here.
    if (options->addOn.empty()) {
        *error = "--addon FILE is missing";
        return false;
    }
    if (options->libraries.empty()) {
        *error = "--library DIR is missing";
        return false;
    }
    // Checked after the loop, so "--json r.json --dry-run" is as good as the reverse order.
    // Without a dry run there is no report to write into the file.
    if (!options->json.empty() && !options->dryRun) {
        *error = "--json FILE goes with --dry-run";
        return false;
    }
    return true;
}

} // namespace kvhost
