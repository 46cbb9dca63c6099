#include "kvhost/session/RunOptions.h"

#include <cstring>

#include "kvhost/session/Session.h"

namespace kvhost {

std::string RunUsage()
{
    return std::string("usage: korvan run --addon FILE --library DIR... [--plan FILE] [--script FILE]\n"
           "\n"
           "Loads the add-on and the library folders, starts the add-on and sends it the\n"
           "whole-library notification, then takes commands from the terminal, or from\n"
           "the script file. The end of the input ends the session; the add-on is\n"
           "stopped and unloaded, and what changed in the library is reported.\n"
           "\n"
           "  --addon FILE     the add-on module (.kvx)\n"
           "  --library DIR    a library folder, loaded with its subfolders; give one or\n"
           "                   more, in the order they load (new parts go into the first)\n"
           "  --plan FILE      the plan: one element per line,\n"
           "                     kind name x y z width depth height [*]\n"
           "                   a name with blanks in double quotes, \"*\" selects the element\n"
           "  --script FILE    run unattended: the file's commands in order, its answers\n"
           "                   for the questions the add-on asks; - reads them from the\n"
           "                   standard input\n"
           "\n"
           "commands, one a line (blank lines and lines starting with # are skipped;\n"
           "a script's answers come before the command that asks):\n") +
           Session::CommandHelp();
}

bool ParseRunOptions(int argc, char** argv, RunOptions* options, std::string* error)
{
    *options = RunOptions();
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        auto value = [&](std::string* into) {
            if (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0) {
                *error = std::string(arg) + " needs a value";
                return false;
            }
            *into = argv[++i];
            return true;
        };
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            options->help = true;
            return true;
        }
        if (std::strcmp(arg, "--addon") == 0) {
            if (!value(&options->addOn))
                return false;
        } else if (std::strcmp(arg, "--library") == 0) {
            std::string folder;
            if (!value(&folder))
                return false;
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
        } else {
            *error = std::string("unknown argument '") + arg + "'";
            return false;
        }
    }
    if (options->addOn.empty()) {
        *error = "--addon FILE is missing";
        return false;
    }
    if (options->libraries.empty()) {
        *error = "--library DIR is missing";
        return false;
    }
    return true;
}

} // namespace kvhost
