// korvan part: build library part files from their source form, and show them in it.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "kvhost/library/LibraryLock.h"
#include "kvhost/part/FileNames.h"
#include "kvhost/part/IdentityAdvice.h"
#include "kvhost/part/IdentityChange.h"
#include "kvhost/part/SourceChecks.h"
#include "kvhost/part/PartSource.h"
#include "kvhost/part/PartSourceFolder.h"
#include "kvhost/system/FileSystem.h"
#include "kvhost/system/Folders.h"
#include "kvplatform/IO.h"

namespace kvhost::cli {

namespace {

const char kPartUsage[] =
    "usage: korvan part <command> ...\n"
    "\n"
    "commands:\n"
    "  build SOURCE OUT.qbm [--with PATH]... [--allow-orphans]\n"
    "                                                 build one part from its source\n"
    "  build-folder SOURCE_DIR OUT_DIR [--with PATH]... [--allow-orphans]\n"
    "                                                 build every *.part below a folder\n"
    "  show FILE.qbm [--with PATH]...                 print a part in its source form\n"
    "\n"
    "`korvan part <command> --help` tells more.\n";

const char kBuildUsage[] =
    "usage: korvan part build SOURCE OUT.qbm [--with PATH]... [--allow-orphans]\n"
    "\n"
    "Builds the library part source SOURCE into the file OUT.qbm (written to a temporary\n"
    "file and renamed into place). Parts that the source names as parent or with unid-of\n"
    "are looked up in the .qbm files given with --with: a file, or a folder searched\n"
    "recursively. A part's name is its file name without \".qbm\"; a file name that the\n"
    "library cannot hold (not UTF-8, or beyond Windows-1252) is refused, and so is a\n"
    "file in a folder that a running `korvan run` session holds (in it or above it).\n"
    "\n"
    "An OUT.qbm of another identity is not replaced while parts in its folder derive\n"
    "from it or name it in coll_guid (saved components, container types): the refusal\n"
    "names them and the identity line that keeps it; --allow-orphans replaces it anyway.\n"
    "Warnings name what makes the add-on write a collection macro other than meant.\n";

const char kBuildFolderUsage[] =
    "usage: korvan part build-folder SOURCE_DIR OUT_DIR [--with PATH]... [--allow-orphans]\n"
    "\n"
    "Builds every part source (*.part) below SOURCE_DIR into OUT_DIR, keeping the\n"
    "subfolders; each source becomes \"<its part name>.qbm\". Parts name each other by\n"
    "name (letter case ignored); further parts, such as an add-on's template, come from\n"
    "the .qbm files given with --with. Nothing is written unless every source builds,\n"
    "nor while a running `korvan run` session holds OUT_DIR, a folder in it or above it,\n"
    "nor when it would replace a part of another identity that parts in OUT_DIR derive\n"
    "from or name in coll_guid (see `korvan part build --help`; --allow-orphans builds\n"
    "anyway). Warnings name what makes the add-on write a collection macro other than meant.\n";

const char kShowUsage[] =
    "usage: korvan part show FILE.qbm [--with PATH]...\n"
    "\n"
    "Prints the library part file FILE.qbm in the source form that `korvan part build`\n"
    "reads; building the print gives the same file. Parts of the .qbm files given with\n"
    "--with (a file, or a folder searched recursively) are shown by name where the part\n"
    "names them by unique ID; the build then needs the same --with.\n";

// Finds the option at any position, also behind --with. PartCommand asks before it runs a command,
// so TakeArguments does not have to know --help.
bool WantsHelp(int argc, char** argv)
{
    for (int i = 0; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return true;
    return false;
}

// A wrong command line: the problem and where help is, not the usage text, which would
// push the problem out of sight.
int Usage(const char* command, const std::string& problem)
{
    // An empty command means that the command word itself was wrong; the hint then leads to the
    // list of commands instead of one command's help.
    if (*command)
        std::fprintf(stderr, "korvan part: %s\n`korvan part %s --help` says what it takes.\n", problem.c_str(), command);
    else
        std::fprintf(stderr, "korvan part: %s\n`korvan part --help` lists the commands.\n", problem.c_str());
    return 2;
}

// Status 1 is for work that failed, against 2 from Usage for a wrong command line.
int Failure(const std::string& error)
{
    std::fprintf(stderr, "korvan part: %s\n", error.c_str());
    return 1;
}

// A build that failed: its faults, then, when parts were named that no source and no
// --with gave, the option that gives them (an add-on's template, which part sources
// name as their parent, is the usual one).
int BuildFailure(const std::string& error, const std::vector<std::string>& unknownParts)
{
    std::fprintf(stderr, "korvan part: %s\n", error.c_str());
    // Without unknown names the fault lies elsewhere, for example in the source text, and advice
    // about --with would mislead.
    if (unknownParts.empty())
        return 1;
    std::string names;
    for (const std::string& name : unknownParts)
        names += (names.empty() ? "'" : ", '") + name + "'";
    // Picks singular or plural for the whole sentence: one name gives "'A' is not among the
    // sources: give the .qbm file that holds it", two give "'A', 'B' are not among the sources:
    // give the .qbm files that hold them". The example path uses the first name.
    const bool one = unknownParts.size() == 1;
    std::fprintf(stderr,
                 "korvan part: %s %s not among the sources: give the .qbm %s that %s %s, or a folder holding "
                 "%s, with --with (such as --with PATH/%s.qbm)\n",
                 names.c_str(), one ? "is" : "are", one ? "file" : "files", one ? "holds" : "hold", one ? "it" : "them",
                 one ? "it" : "them", unknownParts.front().c_str());
    return 1;
}

// Goes to stderr and leaves the exit status alone, so stdout carries results only.
void PrintWarnings(const std::vector<std::string>& warnings)
{
    for (const std::string& warning : warnings)
        std::fprintf(stderr, "korvan part: warning: %s\n", warning.c_str());
}

// The positional arguments, the parts of every --with and, where the command takes it,
// --allow-orphans.
bool TakeArguments(int argc, char** argv, std::vector<std::string>* positional, std::vector<KnownPart>* known,
                   std::string* problem, std::string* error, bool* allowOrphans = nullptr)
{
    // There are two ways to fail, and callers tell them apart by *problem: filled means a wrong
    // command line (Usage, status 2), empty means that reading a --with path failed and *error
    // says why (Failure, status 1). A new check here must fill the right one.
    for (int i = 0; i < argc; ++i) {
        // A command that passes no allowOrphans does not know the option; it then falls through to
        // the unknown option branch below.
        if (allowOrphans && std::strcmp(argv[i], "--allow-orphans") == 0) {
            *allowOrphans = true;
        } else if (std::strcmp(argv[i], "--with") == 0) {
            if (i + 1 >= argc) {
                *problem = "--with needs a file or a folder";
                return false;
            }
            // ++i consumes the path, so it is not also taken as a positional argument, and a path
            // that begins with "-" is accepted here. Every --with uses the same list, so the
            // option can be repeated.
            if (!CollectKnownParts(argv[++i], known, error))
                return false;
        } else if (argv[i][0] == '-' && argv[i][1] != 0) {
            *problem = std::string("unknown option ") + argv[i];
            return false;
        } else {
            // A lone "-" also lands here. The number of arguments is left to the caller, as it
            // differs between the commands.
            positional->push_back(argv[i]);
        }
    }
    return true;
}

// Builds one source into one file. All that can refuse the build comes before the write: the file
// name, the source, the names it uses, a running session and the identity check. Warnings come
// after it, so they speak of a file that exists.
int Build(int argc, char** argv)
{
    std::vector<std::string> args;
    std::vector<KnownPart> known;
    std::string problem;
    std::string error;
    bool allowOrphans = false;
    if (!TakeArguments(argc, argv, &args, &known, &problem, &error, &allowOrphans))
        return problem.empty() ? Failure(error) : Usage("build", problem);
    if (args.size() != 2)
        return Usage("build", "build takes a source and the file to write");
    const std::string& sourcePath = args[0];
    const std::string& outPath = args[1];
    // A file that the library load would refuse is no part of a library.
    std::string cp1252;
    // Only the last component of the path is judged, since that is what becomes the part's name;
    // the folders above it may have any name.
    const NameFault nameFault = LibraryNameFault(IO::Utf8FromPath(IO::PathFromUtf8(outPath).filename()), &cp1252);
    if (nameFault != NameFault::None)
        return Failure(PrintableName(outPath) + ": the file name " + NameFaultText(nameFault));

    std::vector<uint8_t> text;
    PartSource source;
    LibPartFile part;
    std::vector<std::string> unknownParts;
    // Looks only in the parts given with --with. Each miss is recorded as well as refused, so that
    // BuildFailure can name the parts that are lacking.
    const PartNameResolver resolve = [&](const std::string& wanted, UnID* id) {
        if (FindKnownPart(known, wanted, id))
            return true;
        unknownParts.push_back(wanted);
        return false;
    };
    if (!ReadWholeFile(sourcePath, &text, &error) ||
        !ParsePartSource(std::string(text.begin(), text.end()), sourcePath, &source, &error))
        return Failure(error);
    // Names are resolved only in this step, so only its failure goes through BuildFailure; reading
    // and parsing cannot leave unknown parts.
    if (!BuildPartSource(source, resolve, &part, &error))
        return BuildFailure(error, unknownParts);
    // Made absolute first because a bare "OUT.qbm" has an empty parent path, while the checks
    // below need a real folder.
    const std::string outFolder = IO::Utf8FromPath(AbsolutePath(IO::PathFromUtf8(outPath)).parent_path());
    // The returned text is the refusal itself; an empty one means that no session is in the way.
    if (const std::string held = LibraryLocks::HeldBySession("'" + outPath + "'", outFolder, false); !held.empty())
        return Failure(held);
    // Saved components lie beside their container type, never among the sources.
    const std::vector<IdentityChange> changes = OrphaningChanges(outFolder, {{sourcePath, outPath, &part}});
    // Must be settled before the write, after which outPath holds the new part and the old
    // identity is gone. With --allow-orphans the same change is reported as a warning further
    // down.
    if (!changes.empty() && !allowOrphans)
        return Failure(OrphaningRefusal(changes.front()));
    if (!WriteFileAtomically(outPath, EncodeLibPartFile(part), &error))
        return Failure(error);
    // Has to be worked out before the next line fills source.identity, after which
    // !source.identity would no longer tell whether the source gave one. A source without an
    // identity that replaces nothing others depend on is fresh.
    const bool fresh = !source.identity && changes.empty();
    source.identity = part.unID;
    if (!changes.empty())
        PrintWarnings({OrphaningWarning(changes.front())});
    // The two lists run in parallel: the flag at a position belongs to the source at the same
    // position.
    PrintWarnings(FreshIdentityWarnings({source}, {fresh}));
    PrintWarnings(CollectionMacroWarnings({source}));
    const std::string& name = source.name;
    // The file name decides the part's name, not the source. A source that says "Door" written to
    // Gate.qbm gives "Gate"; this is only a note, and the status stays 0.
    const std::string written = IO::Utf8FromPath(IO::PathFromUtf8(outPath).stem());
    if (written != name)
        std::fprintf(stderr, "korvan part: note: %s names the part '%s'; written as '%s'\n", sourcePath.c_str(),
                     name.c_str(), written.c_str());
    return 0;
}

// Builds a whole source tree. The orphan check lies within BuildSourceFolder here, so allowOrphans
// is passed on rather than tested as in Build.
int BuildFolder(int argc, char** argv)
{
    std::vector<std::string> args;
    std::vector<KnownPart> known;
    std::string problem;
    std::string error;
    bool allowOrphans = false;
    if (!TakeArguments(argc, argv, &args, &known, &problem, &error, &allowOrphans))
        return problem.empty() ? Failure(error) : Usage("build-folder", problem);
    if (args.size() != 2)
        return Usage("build-folder", "build-folder takes a source folder and an output folder");
    // Asked before any source is read, so a held output folder is refused without building first.
    if (const std::string held = LibraryLocks::HeldBySession("output folder '" + args[1] + "'", args[1], true);
        !held.empty())
        return Failure(held);
    std::vector<std::string> written;
    SourceBuildNotes notes;
    // notes serves both outcomes: unknownParts explains a failure, warnings are printed after a
    // success.
    if (!BuildSourceFolder(args[0], args[1], known, &written, &error, &notes, allowOrphans))
        return BuildFailure(error, notes.unknownParts);
    // The paths go to stdout one per line and the warnings to stderr, so a script can read the
    // list as it is.
    for (const std::string& path : written)
        std::printf("%s\n", path.c_str());
    PrintWarnings(notes.warnings);
    return 0;
}

// Prints one part file as source text on stdout and writes no file. It therefore needs neither the
// session check nor the orphan check of the build commands.
int Show(int argc, char** argv)
{
    std::vector<std::string> args;
    std::vector<KnownPart> known;
    std::string problem;
    std::string error;
    // No allowOrphans is passed, so --allow-orphans is an unknown option here.
    if (!TakeArguments(argc, argv, &args, &known, &problem, &error))
        return problem.empty() ? Failure(error) : Usage("show", problem);
    if (args.size() != 1)
        return Usage("show", "show takes one file");
    LibPartFile part;
    if (!ReadLibPartFile(args[0], &part, &error)) {
        // Tested only after reading failed, so a readable part file is shown whatever its
        // extension. For a source file the advice replaces a read error that would say little.
        if (IO::PathFromUtf8(args[0]).extension() == kPartSourceExtension)
            return Failure(args[0] + ": a part source, not a part file: it is shown as it is written; `korvan part "
                           "build " + args[0] + " OUT.qbm` builds it (with --with for the parts it names), and "
                           "`korvan part show OUT.qbm` shows what was built");
        return Failure(error);
    }
    // A name only where building finds the same part by it again.
    const PartIDNamer namer = [&](const UnID& id, std::string* name) {
        UnID found;
        // A matching ID is not enough, because names may repeat. If two known parts are called
        // "Door" and the lookup returns the first, the second must not be printed as "Door":
        // building would pick the wrong one. The loop then goes on, as the same ID may be known
        // under another name too.
        for (const KnownPart& k : known)
            if (k.unID == id && FindKnownPart(known, k.name, &found) && found == id) {
                *name = k.name;
                return true;
            }
        // No usable name was found, so the part cannot be shown by name at this place.
        return false;
    };
    // The part's name is taken from the file name, as in Build: Gate.qbm is printed as "Gate".
    const std::string printed = PrintPartSource(part, IO::Utf8FromPath(IO::PathFromUtf8(args[0]).stem()), namer);
    std::fputs(printed.c_str(), stdout);
    return 0;
}

} // namespace

// argv[0] is the word after "part". A missing or unknown command gives status 2; otherwise the
// status comes from the command that ran.
int PartCommand(int argc, char** argv)
{
    if (argc < 1) {
        std::fprintf(stderr, "korvan part: which part command?\n\n%s", kPartUsage);
        return 2;
    }
    const std::string command = argv[0];
    struct Sub {
        const char* name;
        int (*run)(int, char**);
        const char* usage;
    };
    // One row per command ties its name to its function and help text. A new command needs a row
    // here and an entry in kPartUsage, which is written by hand.
    const Sub subs[] = {{"build", Build, kBuildUsage}, {"build-folder", BuildFolder, kBuildFolderUsage}, {"show", Show, kShowUsage}};
    if (command == "--help" || command == "-h") {
        std::fputs(kPartUsage, stdout);
        return 0;
    }
    for (const Sub& sub : subs)
        if (command == sub.name) {
            // Help is answered before the command runs, so it works without the required arguments
            // and nothing is read or written.
            if (WantsHelp(argc - 1, argv + 1)) {
                std::fputs(sub.usage, stdout);
                return 0;
            }
            return sub.run(argc - 1, argv + 1);
        }
    return Usage("", "unknown part command '" + command + "'");
}

} // namespace kvhost::cli
