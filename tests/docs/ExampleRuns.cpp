/*
 * Runs scripted sessions of the add-on on freshly built libraries and keeps each transcript,
 * together with the library's printed parts as the session left them. SessionTranscript sends a
 * name to the command runs, the walkthrough or the scenario table here; a scenario runs on first
 * request through RunOf and is cached for the rest of the process. RunScenario prepares the
 * library and options, and ScriptedSession drives the host line by line. ScriptedSession and
 * ReadLines stand apart from the table, so the walkthrough can use them with its own library.
 */
#include "ExampleRuns.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "CommandRuns.h"
#include "Walkthrough.h"
#include "TestLibrary.h"
#include "korvan/sdk/HostCallTable.h"
#include "kvhost/part/LibPartFile.h"
#include "kvhost/part/PartSource.h"
#include "kvhost/session/Session.h"
#include "kvhost/system/FileSystem.h"
#include "kvhost/text/Words.h"
#include "kvplatform/UiDriver.h"

namespace docs {

namespace {

namespace fs = std::filesystem;

const std::string kExamples = MIRELO_SOURCE_DIR "/examples";
const std::string kExampleSession = "Sitzung.txt";

struct Scenario {
    std::string name;
    std::string librarySources;   // below examples/
    bool readOnlyShelfMacro;      // Regale-Sammlung.qbm write-protected before the start
    bool failingScriptRead;       // the host cannot read the next script asked for
    std::vector<std::string> lines;
    std::string moreSources = {};  // below tests/data/docs/, built into the same library
    bool debug = false;            // as `korvan run --debug`
    bool afterExample = false;     // a session of its own after the example session
};

// The save command's questions answered with `answers`, for one selected board.
std::vector<std::string> Save(std::vector<std::string> answers)
{
    // The answers go in ahead of `menu`, which comes last, so they are already given when the
    // command runs. Save({"name Mein Regal", "button 1"}) yields six lines: the three here, two
    // answers and `menu`.
    std::vector<std::string> lines = {"select \"Seitenwand links\"", "answer select Regal-Container",
                                      "answer click Auswählen"};
    for (const std::string& answer : answers)
        lines.push_back("answer " + answer);
    lines.push_back("menu");
    return lines;
}

const std::vector<Scenario>& Scenarios()
{
    // Entries are filled by position, so a new field belongs at the end of Scenario with a
    // default. The example session has no lines here because RunScenario takes them from its file.
    // Names must be unique, as they are the cache keys.
    static const std::vector<Scenario> scenarios = {
        {kExampleSession, "library", false, false, {}},
        {"name-in-use", "library", false, false, Save({"name Regal Buche", "button 1", "cancel"})},
        {"name-too-long", "library", false, false,
         Save({"name Regal mit besonders langem Namen", "button 1", "cancel"})},
        {"part-needed", "library", false, false, Save({"name Regale/Regale-Sammlung", "button Ja", "button 1", "cancel"})},
        {"read-only-macro", "library", true, false, Save({"name Mein Regal", "button 1"})},
        {"no-container-types", "library/Leuchten", false, false,
         {"select \"Seitenwand links\"", "answer button 1", "menu"}},
        {"internal-error", "library", false, true, Save({"name Mein Regal", "button 1"})},
        {"replace-component", "library", false, false, Save({"name Regale/Regal Buche", "button Ja"})},
        {"second-refresh", "library", false, false, {"reload"}},
        {"debug-lines", "library", false, false, {}, "unerreicht", true},
        {"debug-read-only-macro", "library", true, false, {}, "", true},
        {"debug-orphan", "library", false, false, {}, "verwaist", true},
        {"debug-marker-prose", "library", false, false, {"show Tisch-Sammlung"}, "prosa", true},
        {"after-the-example", "library", false, false, {}, "", false, true},
    };
    return scenarios;
}

struct Run {
    std::string transcript;
    std::map<std::string, std::string> parts;  // relative path -> printed source
};

Run RunScenario(const Scenario& scenario)
{
    kvtest::TestLibrary library;
    library.AddSourceFolder(kExamples + "/" + scenario.librarySources);
    if (!scenario.moreSources.empty())
        library.AddSourceFolder(MIRELO_SOURCE_DIR "/tests/data/docs/" + scenario.moreSources);
    // Done after the sources are added and before a session starts, so the host meets the file
    // already protected. This overload of fs::permissions throws if the file is missing, for
    // instance after a rename in the examples.
    if (scenario.readOnlyShelfMacro)
        fs::permissions(library.PathOf("Regale/Regale-Sammlung.qbm"),
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    kvhost::RunOptions options;
    options.addOn = MIRELO_BINARY_DIR "/mirelo/Mirelo.kvx";
    options.libraries = {library.Folder()};
    options.plan = kExamples + "/Wohnzimmer.plan";
    options.debug = scenario.debug;
    const std::vector<std::string> example = ReadLines(kExamples + "/" + kExampleSession);
    // Runs the example first on the same library and drops its transcript; only the files it
    // leaves matter to the session below. That session starts from a new host session object, not
    // from the example's state in memory.
    if (scenario.afterExample)
        ScriptedSession(scenario.name, options, example);

    Run run;
    // The read failure is armed for this session alone, never for the example session that may
    // precede it.
    run.transcript = ScriptedSession(scenario.name, options, scenario.name == kExampleSession ? example : scenario.lines,
                                     scenario.failingScriptRead);

    // Collected after the session has finished and while `library` is still in scope, so the parts
    // show the final state on disk.
    for (const auto& entry : fs::recursive_directory_iterator(library.Folder())) {
        if (entry.path().extension() != ".qbm")
            continue;
        std::string error;
        // generic_string() puts "/" in the key on every system, which is the form LibraryCopyPart
        // is asked for.
        run.parts[fs::relative(entry.path(), library.Folder()).generic_string()] =
            PrintedPart(entry.path().string(), &error);
        EXPECT_EQ(error, "");
    }
    return run;
}

const Run& RunOf(const std::string& name)
{
    static std::map<std::string, Run> runs;
    auto found = runs.find(name);
    if (found == runs.end()) {
        for (const Scenario& scenario : Scenarios())
            if (scenario.name == name)
                found = runs.emplace(name, RunScenario(scenario)).first;
    }
    // Reports an unknown name once and caches an empty Run, so the caller still gets a valid
    // reference.
    if (found == runs.end()) {
        ADD_FAILURE() << "no session named " << name;
        found = runs.emplace(name, Run{}).first;
    }
    return found->second;
}

} // namespace

std::vector<std::string> ReadLines(const std::string& path)
{
    std::ifstream in(path);
    // Not fatal: an unreadable file is reported and gives no lines, so a session with it still
    // runs, without commands.
    EXPECT_TRUE(in) << "cannot read " << path;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string ScriptedSession(const std::string& what, const kvhost::RunOptions& options,
                            const std::vector<std::string>& lines, bool failScriptRead)
{
    // Declared before `session` and therefore destroyed after it, as is the driver, so what the
    // session was given outlives it.
    std::ostringstream out, err;
    KV::ScriptedUiDriver answers;
    kvhost::Session session(out, err);
    // A refused start gives an empty transcript; the text in `err` appears only in this failure
    // message, never in a transcript.
    if (!session.Start(options, answers, &answers)) {
        ADD_FAILURE() << what << ": " << err.str();
        return std::string();
    }
    // Armed only once Start has succeeded, so that script reads during the start-up do not use up
    // the failure.
    if (failScriptRead)
        session.GetHost().Services().FailCallOfSlot(kvsdk::kSlotGetLibPartSection, 1);
    // As `korvan run --script` does it: each command echoed, then done.
    for (const std::string& line : lines) {
        // Blank lines and comments are executed like the rest, just not echoed. A line that fails,
        // or ends the session, is reported and the loop still goes on to the next.
        if (!kvhost::IsBlankOrComment(line))
            out << "> " << line << "\n";
        std::string error;
        if (session.Execute(line, &error) != kvhost::Session::Outcome::Continue)
            ADD_FAILURE() << what << ": " << line << ": " << error;
    }
    // Must come before the stream is read, so that anything written while finishing is part of the
    // transcript.
    session.Finish();
    return out.str();
}

bool IsSession(const std::string& name)
{
    if (IsCommandRun(name) || IsWalkthroughRun(name))
        return true;
    for (const Scenario& scenario : Scenarios())
        if (scenario.name == name)
            return true;
    return false;
}

const std::string& SessionTranscript(const std::string& name)
{
    // The same order as in IsSession. A name that neither of the first two knows falls to RunOf,
    // which reports it if the table lacks it too.
    if (IsCommandRun(name))
        return CommandTranscript(name);
    if (IsWalkthroughRun(name))
        return WalkthroughTranscript(name);
    return RunOf(name).transcript;
}

std::string LibraryCopyPart(const std::string& relativePath)
{
    // Runs the example session if nothing has asked for it yet, so callers need no particular
    // order.
    const Run& run = RunOf(kExampleSession);
    const auto found = run.parts.find(relativePath);
    return found != run.parts.end() ? found->second : std::string();
}

std::string PrintedPart(const std::string& path, std::string* error)
{
    std::vector<uint8_t> bytes;
    kvhost::LibPartFile part;
    // Decoding is tried only after a successful read, so `error` comes from the step that failed.
    if (!kvhost::ReadWholeFile(path, &bytes, error) || !kvhost::DecodeLibPartFile(bytes, path, &part, error))
        return std::string();
    // The printed source is named by the file name without folder and extension:
    // "Regale/Regale-Sammlung.qbm" is printed as "Regale-Sammlung".
    return kvhost::PrintPartSource(part, fs::path(path).stem().string());
}

} // namespace docs
