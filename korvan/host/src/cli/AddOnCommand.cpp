// korvan addon resources|export: what an add-on carries besides its code.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "kvhost/addon/AddOnExport.h"
#include "kvhost/addon/ResourceListing.h"
#include "kvhost/loader/AddOnLoader.h"

namespace kvhost::cli {
namespace {

const char kUsage[] =
    "usage: korvan addon resources FILE.kvx\n"
    "       korvan addon export FILE.kvx DIR\n"
    "\n"
    "  resources  list the add-on's resources: type, number, language and size\n"
    "  export     write its pictures, version block and string lists into DIR\n"
    "\n"
    "`korvan addon <command> --help` tells more.\n";

const char kResourcesHelp[] =
    "usage: korvan addon resources FILE.kvx\n"
    "\n"
    "Loads the add-on FILE.kvx and lists the resources it carries, one line each: the\n"
    "type (its name, such as STRS, or the standard name, such as BITMAP, ICON,\n"
    "GROUP_ICON or VERSION), the number, the language in hex and the size in bytes.\n";

const char kExportHelp[] =
    "usage: korvan addon export FILE.kvx DIR\n"
    "\n"
    "Loads the add-on FILE.kvx and writes into DIR (created when missing):\n"
    "  bitmap-N.bmp, bitmap-N.png   each bitmap\n"
    "  icon-N.png                   each icon image\n"
    "  icon-group-N.ico             each icon group, with the images it lists\n"
    "  version.txt                  the version block as text, also shown here\n"
    "  strings-N.txt                each string list, one text per line, number first\n"
    "Texts are written as UTF-8. A malformed resource is reported and skipped, the\n"
    "others are still written; the command then fails.\n";

// Exit statuses: 1 when the add-on cannot be opened or a resource could not be exported, 2 when
// the command line is wrong.
constexpr int kFailure = 1;
constexpr int kUsageError = 2;

// Looks at every argument and runs before the operands are counted, so help works with operands
// missing or with others beside it.
bool AsksForHelp(int argc, char** argv)
{
    for (int i = 0; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return true;
    return false;
}

// A wrong command line: the problem and where help is, not the usage text, which would
// push the problem out of sight.
int UsageError(const char* command, const std::string& problem)
{
    std::fprintf(stderr, "korvan addon %s: %s\n`korvan addon %s --help` says what it takes.\n", command, problem.c_str(),
                 command);
    return kUsageError;
}

// The operands of `command`, which takes exactly `count` of them.
bool Operands(const char* command, int argc, char** argv, int count, int* status)
{
    // Options are checked before the count, so a mistyped option is named instead of being
    // reported as one argument too many. A lone "-" passes as an operand.
    for (int i = 0; i < argc; ++i)
        if (argv[i][0] == '-' && argv[i][1] != '\0') {
            *status = UsageError(command, std::string("unknown option '") + argv[i] + "'");
            return false;
        }
    // *status is written only on failure. After true the caller may read argv[0] up to argv[count
    // - 1].
    if (argc != count) {
        *status = UsageError(command, argc < count ? "too few arguments" : "too many arguments");
        return false;
    }
    return true;
}

// Loads the add-on for its resources only: none of its entry points is called.
std::unique_ptr<LoadedAddOn> OpenForResources(const char* command, const std::string& path)
{
    // The caller owns the result. On null the reason is already on stderr, so callers just return
    // kFailure.
    std::string error;
    std::unique_ptr<LoadedAddOn> addOn = LoadedAddOn::Open(path, &error);
    if (addOn == nullptr) {
        std::fprintf(stderr, "korvan addon %s: %s\n", command, error.c_str());
        return nullptr;
    }
    return addOn;
}

// Needs exactly one operand, the add-on file. An add-on without resources still succeeds and is
// listed with a count of 0.
int ListResources(int argc, char** argv)
{
    if (AsksForHelp(argc, argv)) {
        std::fputs(kResourcesHelp, stdout);
        return 0;
    }
    int status = 0;
    if (!Operands("resources", argc, argv, 1, &status))
        return status;
    const std::unique_ptr<LoadedAddOn> addOn = OpenForResources("resources", argv[0]);
    if (addOn == nullptr)
        return kFailure;
    // addOn stays in scope until the function returns, so the module is in use only while the
    // loaded add-on exists.
    const std::vector<addon::ResourceRow> rows = addon::ListResources(addOn->ResourceModule());
    std::printf("%s: %zu resources\n\n%s", argv[0], rows.size(), addon::ResourceTable(rows).c_str());
    return 0;
}

// Takes the add-on file and the target folder, in this order. The version text and the list of
// files go to stdout, the problems to stderr.
int ExportResources(int argc, char** argv)
{
    if (AsksForHelp(argc, argv)) {
        std::fputs(kExportHelp, stdout);
        return 0;
    }
    int status = 0;
    if (!Operands("export", argc, argv, 2, &status))
        return status;
    const std::unique_ptr<LoadedAddOn> addOn = OpenForResources("export", argv[0]);
    if (addOn == nullptr)
        return kFailure;
    // The report can hold written files and problems at once, so both are printed and neither
    // rules out the other.
    const addon::ExportReport report = addon::ExportResources(addOn->ResourceModule(), argv[1]);
    if (!report.versionText.empty())
        std::printf("%s\n", report.versionText.c_str());
    std::printf("%zu files written to %s:\n", report.written.size(), argv[1]);
    for (const std::string& name : report.written)
        std::printf("  %s\n", name.c_str());
    // stdout may be buffered while stderr is not. Without the flush, the problems could appear
    // before the file list when both go to the same place.
    std::fflush(stdout);
    for (const std::string& problem : report.problems)
        std::fprintf(stderr, "korvan addon export: %s: %s\n", argv[0], problem.c_str());
    // One problem is enough for status 1, though the files listed above were written.
    return report.problems.empty() ? 0 : kFailure;
}

} // namespace

// argv[0] is the word after "addon". A missing command prints the usage to stderr with status 2; a
// request for help prints the same text to stdout with status 0.
int AddOnCommand(int argc, char** argv)
{
    if (argc < 1) {
        std::fputs(kUsage, stderr);
        return kUsageError;
    }
    // Only the first word is tested here. In "export --help" the option is left to
    // ExportResources, which prints its own help.
    if (std::strcmp(argv[0], "--help") == 0 || std::strcmp(argv[0], "-h") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Drops the command word, so the handlers find their first operand in argv[0].
    if (std::strcmp(argv[0], "resources") == 0)
        return ListResources(argc - 1, argv + 1);
    if (std::strcmp(argv[0], "export") == 0)
        return ExportResources(argc - 1, argv + 1);
    std::fprintf(stderr, "korvan addon: unknown command '%s'\n`korvan addon --help` lists the commands.\n", argv[0]);
    return kUsageError;
}

} // namespace kvhost::cli
