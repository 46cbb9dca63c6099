/*
 * Carries out a chain of builds and sessions on one library in one temporary folder and stores
 * each step's transcript by name. The steps depend on each other: every one finds the library as
 * the one before left it, so moving, adding or dropping a step can change all later transcripts.
 * The first request for any transcript performs the whole chain, while asking whether a name
 * belongs to it runs nothing.
 */
#include "Walkthrough.h"

#include <filesystem>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "CommandRuns.h"
#include "ExampleRuns.h"
#include "TemporaryFolder.h"
#include "kvplatform/IO.h"

namespace docs {

namespace {

namespace fs = std::filesystem;

const std::string kSources = "examples/erste-bibliothek";
const std::string kTemplate = "mirelo/resources/Mirelo-Vorlage.qbm";
const std::vector<std::string> kBuild = {"part", "build-folder", kSources, "library", "--with", kTemplate};

// Must list exactly the keys that Walk fills. A name missing here is not recognised as a step, and
// one missing there gives an empty transcript without a failure.
const char* const kSteps[] = {"first-build", "first-session", "first-rebuild", "first-dry-run",
                              "first-after-rebuild", "first-rebuild-fresh-identity"};

kvhost::RunOptions SessionOptions(const std::string& work)
{
    kvhost::RunOptions options;
    options.addOn = MIRELO_BINARY_DIR "/mirelo/Mirelo.kvx";
    options.libraries = {work + "/library"};
    options.plan = MIRELO_SOURCE_DIR "/examples/Wohnzimmer.plan";
    return options;
}

std::string Session(const std::string& work, const std::string& script)
{
    const std::string path = kSources + "/" + script;
    // The command line is fixed text for the reader, while the session really runs with
    // SessionOptions. A change to either has to be made in both.
    return "$ korvan run --addon build/dev/mirelo/Mirelo.kvx --library library --plan examples/Wohnzimmer.plan "
           "--script " + path + "\n" +
           ScriptedSession(script, SessionOptions(work), ReadLines(MIRELO_SOURCE_DIR "/" + path));
}

// A session with no commands that writes nothing: what its start would write, reported.
std::string DryRun(const std::string& work)
{
    kvhost::RunOptions options = SessionOptions(work);
    options.dryRun = true;
    return "$ korvan run --dry-run --addon build/dev/mirelo/Mirelo.kvx --library library --plan "
           "examples/Wohnzimmer.plan --script /dev/null\n" +
           ScriptedSession("dry run", options, {});
}

std::map<std::string, std::string> Walk()
{
    std::map<std::string, std::string> steps;
    const std::string work = kvtest::NewTemporaryFolder("docs-first-");
    steps["first-build"] = PartCommandTranscript(kBuild, work);
    steps["first-session"] = Session(work, "Sitzung.txt");
    steps["first-rebuild"] = PartCommandTranscript(kBuild, work);
    steps["first-dry-run"] = DryRun(work);
    steps["first-after-rebuild"] = Session(work, "Nach-dem-Bau.txt");

    // The same sources, the container type's identity line taken out.
    std::error_code ec;
    // The edit below needs a copy, since `kSources` names the repository's own files. The build
    // then reads "sources" in the work folder but still targets the library of the earlier steps.
    fs::copy(IO::PathFromUtf8(MIRELO_SOURCE_DIR "/" + kSources), IO::PathFromUtf8(work + "/sources"),
             fs::copy_options::recursive, ec);
    EXPECT_FALSE(ec) << ec.message();
    DropIdentityLine(work + "/sources/Kisten/Kisten-Container.part");
    steps["first-rebuild-fresh-identity"] =
        PartCommandTranscript({"part", "build-folder", "sources", "library", "--with", kTemplate}, work);
    fs::remove_all(IO::PathFromUtf8(work), ec);
    return steps;
}

} // namespace

bool IsWalkthroughRun(const std::string& name)
{
    for (const char* step : kSteps)
        if (name == step)
            return true;
    return false;
}

const std::string& WalkthroughTranscript(const std::string& name)
{
    static const std::map<std::string, std::string> steps = Walk();
    // Static so that the reference returned for an unknown name stays valid.
    static const std::string none;
    const auto found = steps.find(name);
    return found != steps.end() ? found->second : none;
}

} // namespace docs
