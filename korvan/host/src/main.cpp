// korvan: the host stand-in's command line.
#include <cstdio>
#include <cstring>

#include "cli/Commands.h"
#include "kvhost/system/Console.h"

namespace {

const char kUsage[] =
    "usage: korvan <command> [options]\n"
    "\n"
    "commands:\n"
    "  run    load an add-on and a library and run a session\n"
    "  part   build a library part file from its source, or show one\n"
    "  addon  list an add-on's resources, or export its pictures and version block\n"
    "\n"
    "`korvan <command> --help` tells more.\n"
    "\n"
    "exit status: 0 success, 1 failure, 2 a wrong command line; `korvan run --help`\n"
    "lists the statuses of a session (3: its script did not fit its questions).\n";

} // namespace

int main(int argc, char** argv)
{
    kvhost::PrepareConsole();
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    if (std::strcmp(argv[1], "run") == 0)
        return kvhost::cli::RunCommand(argc - 2, argv + 2);
    if (std::strcmp(argv[1], "part") == 0)
        return kvhost::cli::PartCommand(argc - 2, argv + 2);
    if (std::strcmp(argv[1], "addon") == 0)
        return kvhost::cli::AddOnCommand(argc - 2, argv + 2);
    std::fprintf(stderr, "korvan: unknown command '%s'\n\n%s", argv[1], kUsage);
    return 2;
}
