// Whole sessions of the add-on in the real `korvan` command, on fixture libraries
// built from tests/data/e2e, judged by the library's files afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>

#include "FixtureLibrary.h"
#include "KorvanProcess.h"
#include "korvan/sdk/FourCC.h"
#include "kvhost/library/LibraryLock.h"
#include "FileSystemAbilities.h"

namespace {

using e2e::ExpectMembers;
using e2e::FixtureLibrary;
using e2e::KorvanResult;
using e2e::Snapshot;
using Names = std::vector<std::string>;

const char kKitchenMacro[] = "Kuechen/Unterschrank-Sammlung.qbm";
const char kShelfMacro[] = "Regale/Regal-Sammlung.qbm";
const char kKitchenContainer[] = "Kuechen/Unterschrank-Container.qbm";
const Names kKitchenMembers = {"Auszugschrank", "Spülenschrank"};

// The answers that save the plan's selection as a cabinet under `name`.
std::string SaveCabinet(const std::string& name)
{
    return "answer select Unterschrank-Container\n"
           "answer click Auswählen\n"
           "answer name " + name + "\n";
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// One part of a session's script, and what the test does to the library once the
// session has run it (and before it reads further).
struct Step {
    std::string script;
    std::function<void()> then;
};

class SessionScenarios : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(e2e::kKorvan) || !std::filesystem::exists(e2e::kAddOn))
            GTEST_SKIP() << "korvan or the add-on is not built";
    }

    // A session of the add-on on `library` with the kitchen plan, its script read
    // from its input step by step.
    KorvanResult Run(const FixtureLibrary& library, const std::vector<Step>& steps, int expectedStatus = 0,
                     const std::vector<std::string>& moreArgs = {})
    {
        std::vector<std::string> args = {"run", "--addon", e2e::kAddOn, "--library", library.Folder(), "--plan",
                                         e2e::kDataDir + "/Kueche.plan", "--script", "-"};
        args.insert(args.end(), moreArgs.begin(), moreArgs.end());
        e2e::KorvanProcess korvan(args, library.Work());
        EXPECT_TRUE(korvan.Started()) << korvan.StartFault();
        size_t pauses = 0;
        for (const Step& step : steps) {
            korvan.Send(step.script);
            if (!step.then)
                continue;
            // `help` changes nothing; once its echo is out, everything before it has run.
            korvan.Send("help\n");
            EXPECT_TRUE(korvan.WaitForOutput("> help\n", ++pauses)) << korvan.Output() << korvan.Errors();
            step.then();
        }
        KorvanResult result;
        result.status = korvan.Finish();
        result.output = korvan.Output();
        result.errors = korvan.Errors();
        EXPECT_EQ(result.status, expectedStatus) << result.errors;
        EXPECT_EQ(result.output.find("were not asked for"), std::string::npos) << result.output;
        EXPECT_FALSE(std::filesystem::exists(library.PathOf(kvhost::LibraryLocks::kFileName)))
            << "the session's lock outlives it";
        return result;
    }
};

TEST_F(SessionScenarios, StartUpRefreshWritesTheCollectionMacrosOfBothContainerTypesAndNothingElse)
{
    FixtureLibrary library("zwei-typen");
    ASSERT_EQ(library.BuildFault(), "");
    const Snapshot before = library.Files();

    const KorvanResult session = Run(library, {});
    EXPECT_EQ(e2e::ChangedFiles(before, library.Files()), (std::set<std::string>{kKitchenMacro, kShelfMacro}));
    EXPECT_NE(session.output.find("'RLPC' 1, 1  (refresh done, library modified)"), std::string::npos);
    EXPECT_EQ(session.output.find("unanswered"), std::string::npos) << session.output;

    ExpectMembers(library, kKitchenMacro, kKitchenMembers);
    ExpectMembers(library, kShelfMacro, {"Wandregal"});

    // The kitchen macro calls through its author's template, which stays at the top of
    // its scripts; the shelf macro has none and gets the default calls.
    const kvhost::LibPartFile kitchen = library.Part(kKitchenMacro);
    const std::string kitchen2D = e2e::Script(kitchen, kvsdk::kSect2DScript);
    EXPECT_EQ(kitchen2D.rfind("![MACRO_CALL\n!call \"Unterschrank.qbm\"", 0), 0u) << kitchen2D;
    EXPECT_NE(kitchen2D.find("if qb_ptype= \"Spülenschrank\" then\n\n"
                             "\tcall \"Spülenschrank.qbm\" parameters A=A, B=B, ZZYZX=ZZYZX, Fronten=Fronten\n"
                             "\tend\n"),
              std::string::npos)
        << kitchen2D;
    EXPECT_EQ(e2e::Script(kitchen, kvsdk::kSect3DScript), kitchen2D);

    const kvhost::LibPartFile shelf = library.Part(kShelfMacro);
    const std::string shelf2D = e2e::Script(shelf, kvsdk::kSect2DScript);
    EXPECT_NE(shelf2D.find("if qb_ptype= \"Wandregal\" then\n"
                           "\tcall \"Wandregal.qbm\" parameters A=A, B=B, ZZYZX=ZZYZX\n"
                           "\tend\n"
                           "endif\n"),
              std::string::npos)
        << shelf2D;
    EXPECT_EQ(e2e::Script(shelf, kvsdk::kSect3DScript), shelf2D);
    const std::string shelfParams = e2e::Script(shelf, kvsdk::kSectParamScript);
    EXPECT_EQ(shelfParams.substr(shelfParams.size() - 9), "\n\nend pt\n");
}

// The host's question before it lets a save replace the component's file.
const char kReplaceQuestion[] =
    "alert warning (-2)\n"
    "    title: \"Bibliothekselement sichern\"\n"
    "    large text: \"Kuechen/Spülenschrank.qbm ist bereits vorhanden. Möchten Sie sie ersetzen?\"\n"
    "    small text: (none)\n"
    "    buttons: 1 \"Ja\", 2 \"Nein\"\n";

// Saving the plan's selection under a typed name, once the start-up refresh is done.
struct SaveCase {
    const char* label;
    std::string answers;     // for the save dialog and the alerts that follow
    const char* savedAs;     // the component's file, none when nothing is saved
    bool replaces;           // the file was a component before
    const char* shown;       // lines of an alert shown before the save went through or was cancelled
    Names members;           // of the kitchen macro afterwards
};

void PrintTo(const SaveCase& c, std::ostream* out)
{
    *out << c.label;
}

class SaveScenarios : public SessionScenarios, public testing::WithParamInterface<SaveCase> {};

TEST_P(SaveScenarios, SavesWhereTheTypedNameSaysAndNowhereElse)
{
    const SaveCase& c = GetParam();
    FixtureLibrary library("zwei-typen");
    ASSERT_EQ(library.BuildFault(), "");
    const std::string outside = library.Work() + "/Draußen.qbm";
    Snapshot refreshed;
    kvhost::UnID before;
    const KorvanResult session = Run(library, {{"", [&] {
                                                    refreshed = library.Files();
                                                    if (c.replaces)
                                                        before = library.Part(c.savedAs).unID;
                                                }},
                                               {SaveCabinet(c.answers) + "menu\n", nullptr}});
    EXPECT_EQ(session.output.find("unanswered"), std::string::npos) << session.output;
    if (c.shown)
        EXPECT_NE(session.output.find(c.shown), std::string::npos) << session.output;
    else
        EXPECT_EQ(session.output.find("alert warning"), std::string::npos) << session.output;
    EXPECT_FALSE(std::filesystem::exists(outside));

    std::set<std::string> changed;
    if (c.savedAs) {
        changed.insert(c.savedAs);
        if (!c.replaces)
            changed.insert(kKitchenMacro);
    }
    EXPECT_EQ(e2e::ChangedFiles(refreshed, library.Files()), changed);
    ExpectMembers(library, kKitchenMacro, c.members);
    if (!c.savedAs)
        return;

    // A component of the chosen container type, carrying its parameters and the
    // selection's size and scripts.
    const kvhost::LibPartFile saved = library.Part(c.savedAs);
    ASSERT_TRUE(saved.ParentUnID());
    EXPECT_EQ(*saved.ParentUnID(), library.Part(kKitchenContainer).unID);
    EXPECT_EQ(e2e::Param(saved, "Fronten"), "Weiß");
    EXPECT_EQ(e2e::Param(saved, "coll_guid"), "");
    EXPECT_EQ(e2e::Param(saved, "coll_name"), "");
    EXPECT_EQ(e2e::Param(saved, "ZZYZX"), "0.72");
    EXPECT_EQ(e2e::Param(saved, "A"), "0.6");
    EXPECT_NE(e2e::Script(saved, kvsdk::kSect3DScript).find("Platte \"Seite links\""), std::string::npos);
    if (c.replaces) {
        EXPECT_NE(saved.unID, before) << "the selection replaced the old component";
        EXPECT_EQ(session.output.find(" added, "), std::string::npos) << session.output;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, SaveScenarios,
    testing::Values(
        SaveCase{"IntoANewSubfolder", "Neu/Eckschrank\nanswer button 1", "Neu/Eckschrank.qbm", false, nullptr,
                 {"Auszugschrank", "Spülenschrank", "Eckschrank"}},
        SaveCase{"IntoNestedSubfoldersTypedWithBackslashes", "Neu\\Ecke\\Eckschrank.qbm\nanswer button 1",
                 "Neu/Ecke/Eckschrank.qbm", false, nullptr, {"Auszugschrank", "Spülenschrank", "Eckschrank"}},
        // The host asks first; the macro already calls it, so there is nothing to
        // rewrite and nothing to report.
        SaveCase{"ReplacingAComponentAtItsOwnLocation", "Kuechen/Spülenschrank\nanswer button Ja",
                 "Kuechen/Spülenschrank.qbm", true, kReplaceQuestion, kKitchenMembers},
        // "Nein" goes back to the name; a cancel then ends the command without a word.
        SaveCase{"NotReplacingAComponent", "Kuechen/Spülenschrank\nanswer button Nein\nanswer cancel", nullptr,
                 false, kReplaceQuestion, kKitchenMembers},
        SaveCase{"UnderNamesWindowsRefuses",
                 "Eck*schrank\nanswer button 1\nanswer name Neu/CON\nanswer button 1\nanswer name Neu./Eckschrank\n"
                 "answer button 1\nanswer name Eckschrank Ω\nanswer button 1\nanswer cancel",
                 nullptr, false, "title: \"Ungültiger Name\"", kKitchenMembers},
        SaveCase{"UnderANameUsedElsewhere", "Spülenschrank\nanswer button 1\nanswer cancel", nullptr, false,
                 "title: \"Warnung!\"", kKitchenMembers},
        SaveCase{"UnderNamesLeavingTheLibraryFolder",
                 "../Draußen\nanswer button 1\nanswer name /tmp/Draußen\nanswer button 1\nanswer cancel", nullptr,
                 false, "title: \"Ungültiger Name\"", kKitchenMembers}),
    [](const testing::TestParamInfo<SaveCase>& param) { return std::string(param.param.label); });

// A half-copied component file is refused for what it holds: its call stays in its
// macro, because the session writes nothing and names the file and what to do until a
// reload, once the file is whole again, reads the library whole.
TEST_F(SessionScenarios, AHalfCopiedComponentKeepsItsCallAndTheSessionSaysWhichFileAndWhatToDo)
{
    FixtureLibrary library("zwei-typen");
    ASSERT_EQ(library.BuildFault(), "");
    const std::string damaged = library.PathOf("Kuechen/Auszugschrank.qbm");
    const std::vector<uint8_t> whole = library.Files().at("Kuechen/Auszugschrank.qbm");
    std::ofstream(damaged, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(whole.data()), 500);
    const Snapshot before = library.Files();

    const KorvanResult session =
        Run(library, {{"list\n", [&] {
                           EXPECT_TRUE(e2e::ChangedFiles(before, library.Files()).empty()) << "written while not whole";
                           std::ofstream(damaged, std::ios::binary | std::ios::trunc)
                               .write(reinterpret_cast<const char*>(whole.data()), whole.size());
                       }},
                      {"reload\n", nullptr}},
            3);

    // The start-up refresh's warnings that it cannot write the two macros come before
    // the script has a say.
    EXPECT_NE(session.errors.find("the script left 2 question(s) unanswered"), std::string::npos) << session.errors;
    EXPECT_NE(session.errors.find("warning: refused " + damaged + ": "), std::string::npos) << session.errors;
    EXPECT_NE(session.errors.find("warning: the library was not read whole ('" + damaged +
                                  "' cannot be taken in; copy it again whole, or remove it); this session writes "
                                  "nothing until a reload reads it whole\n"),
              std::string::npos)
        << session.errors;
    EXPECT_NE(session.output.find("  note: the library was read whole; writes are allowed again\n"), std::string::npos)
        << session.output;
    // Taken in by the reload, the component comes last.
    ExpectMembers(library, kKitchenMacro, {"Spülenschrank", "Auszugschrank"});
}

// What the load says about a library's files and folders, before the session runs.
TEST_F(SessionScenarios, TheLoadRefusesNamesTheLibraryCannotHoldAndNotesNamesThatDifferOnlyInLetterCase)
{
    FixtureLibrary library("zwei-typen");
    ASSERT_EQ(library.BuildFault(), "");
    if (kvtest::FoldsLetterCase(library.Folder()))
        GTEST_SKIP() << "the file system folds letter case and keeps names in UTF-16: these names cannot be made";
    namespace fs = std::filesystem;
    fs::copy_file(library.PathOf("Kuechen/Auszugschrank.qbm"), library.PathOf("Kuechen/Schr\xE4nkchen.qbm"));
    fs::copy_file(library.PathOf("Kuechen/Auszugschrank.qbm"), library.PathOf("Kuechen/Auszug \xE2\x98\x83.qbm"));
    fs::copy_file(library.PathOf("Regale/Wandregal.qbm"), library.PathOf("Regale/WANDREGAL.qbm"));
    const Snapshot before = library.Files();

    const KorvanResult session = Run(library, {{"list\n", nullptr}}, 3);

    EXPECT_NE(session.errors.find("warning: refused " + library.PathOf("Kuechen/Schr\\xE4nkchen.qbm") +
                                  ": the file name is not valid UTF-8\n"),
              std::string::npos)
        << session.errors;
    EXPECT_NE(session.errors.find("warning: refused " + library.PathOf("Kuechen/Auszug ☃.qbm") +
                                  ": the file name holds characters that Windows-1252 cannot hold\n"),
              std::string::npos)
        << session.errors;
    EXPECT_NE(session.errors.find("note: " + library.PathOf("Regale/Wandregal.qbm") +
                                  ": the name differs only in letter case from " +
                                  library.PathOf("Regale/WANDREGAL.qbm") + ", which a search by name finds first\n"),
              std::string::npos)
        << session.errors;
    EXPECT_EQ(session.output.find("Auszug ?"), std::string::npos) << "listed under another name";
    // A component the load refused would lose its call: nothing is written.
    EXPECT_NE(session.errors.find("warning: the library was not read whole ("), std::string::npos) << session.errors;
    EXPECT_TRUE(e2e::ChangedFiles(before, library.Files()).empty());
}

TEST_F(SessionScenarios, ALibraryFolderThatIsNoneIsNamedWithWhatIsWrongAndTheSessionDoesNotStart)
{
    FixtureLibrary library("zwei-typen");
    ASSERT_EQ(library.BuildFault(), "");
    const struct {
        std::string folder;
        const char* fault;
    } cases[] = {
        {library.PathOf("fehlt"), "no such folder"},
        {library.PathOf("Regale/Wandregal.qbm"), "not a folder"},
    };
    for (const auto& c : cases) {
        const KorvanResult run = e2e::RunKorvan({"run", "--addon", e2e::kAddOn, "--library", c.folder}, library.Work());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.errors, "korvan run: library folder '" + c.folder + "': " + c.fault + "\n");
    }
}

// A wrong command line or a start that cannot be made ends in a few lines that say what
// to do, not under the usage text.
TEST_F(SessionScenarios, AWrongStartSaysWhatIsWrongAndWhatToDoInAFewLines)
{
    FixtureLibrary library("zwei-typen");
    ASSERT_EQ(library.BuildFault(), "");
    const std::string sources = e2e::kDataDir + "/zwei-typen";
    const std::string missingPlan = library.Work() + "/fehlt.plan";
    const char help[] = "`korvan run --help` lists the options and the commands.\n";
    const struct {
        const char* label;
        std::vector<std::string> args;
        int status;
        std::string errors;     // all of them; with `errorsEnd`, their start
        const char* errorsEnd;  // null, or the end, with more between the two
    } cases[] = {
        {"UnknownArgument", {"--library", library.Folder(), "--plam", "x"}, 2,
         "korvan run: unknown argument '--plam'\n" + std::string(help), nullptr},
        {"NoAddOn", {"--library", library.Folder()}, 2, "korvan run: --addon FILE is missing\n" + std::string(help),
         nullptr},
        {"PlanNotThere", {"--addon", e2e::kAddOn, "--library", library.Folder(), "--plan", missingPlan}, 1,
         "korvan run: plan " + missingPlan + ": cannot open (", ")\n"},
        {"SourcesForALibrary", {"--addon", e2e::kAddOn, "--library", sources}, 1,
         "korvan run: library folder '" + sources +
             "' holds part sources (.part files) and no part files (.qbm): build a library from them,\n"
             "then give that folder to --library:\n"
             "  korvan part build-folder '" + sources + "' LIBRARY --with PATH/Mirelo-Vorlage.qbm\n",
         "keeps as mirelo/resources/Mirelo-Vorlage.qbm; `korvan part build-folder --help` tells more)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> args = {"run"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const KorvanResult run = e2e::RunKorvan(args, library.Work());
        EXPECT_EQ(run.status, c.status);
        if (c.errorsEnd == nullptr) {
            EXPECT_EQ(run.errors, c.errors);
        } else {
            const size_t end = std::strlen(c.errorsEnd);
            EXPECT_EQ(run.errors.rfind(c.errors, 0), 0u) << run.errors;
            ASSERT_GT(run.errors.size(), c.errors.size() + end) << run.errors;  // the system's reason, say
            EXPECT_EQ(run.errors.substr(run.errors.size() - end), c.errorsEnd) << run.errors;
        }
        EXPECT_EQ(run.output, "");
    }
    EXPECT_FALSE(std::filesystem::exists(sources + "/" + kvhost::LibraryLocks::kFileName));
}

TEST_F(SessionScenarios, ADeletedComponentLeavesItsMacroWhenTheLibraryIsReloaded)
{
    FixtureLibrary library("zwei-typen");
    ASSERT_EQ(library.BuildFault(), "");
    Snapshot refreshed;
    Run(library, {{"", [&] {
                       ExpectMembers(library, kKitchenMacro, kKitchenMembers);
                       refreshed = library.Files();
                       std::filesystem::remove(library.PathOf("Kuechen/Auszugschrank.qbm"));
                   }},
                  {"reload\n", nullptr}});
    ExpectMembers(library, kKitchenMacro, {"Spülenschrank"});
    refreshed.erase("Kuechen/Auszugschrank.qbm");
    EXPECT_EQ(e2e::ChangedFiles(refreshed, library.Files()), std::set<std::string>{kKitchenMacro});
}

TEST_F(SessionScenarios, AReadOnlyMacroIsLeftAloneUntilItIsWritableAgainAndTheLibraryReloaded)
{
    FixtureLibrary library("zwei-typen");
    ASSERT_EQ(library.BuildFault(), "");
    const std::string macro = library.PathOf(kKitchenMacro);
    ASSERT_EQ(chmod(macro.c_str(), 0444), 0);
    const std::vector<uint8_t> built = library.Files().at(kKitchenMacro);

    // The refresh and a save both meet the protected macro; then it becomes writable.
    const KorvanResult session =
        Run(library, {{SaveCabinet("Neu/Eckschrank") + "answer button 1\nmenu\n", [&] {
                           EXPECT_EQ(library.Files().at(kKitchenMacro), built) << "untouched, byte for byte";
                           ExpectMembers(library, kShelfMacro, {"Wandregal"});
                           EXPECT_EQ(chmod(macro.c_str(), 0644), 0);
                       }},
                      {"reload\n", nullptr}},
            3);

    const std::string refreshWarning = "large text: \"Das Mirelo Add-On kann dieses Macro nicht überschreiben:\\r\\n"
                                       "\\\"Unterschrank-Sammlung.qbm\\\"\"\n"
                                       "    small text: \"Die Erstellung der eigenen Komponenten konnte nicht "
                                       "durchgeführt werden. Das Sammlungs-Macro ist evtl. von einer Archiv-Datei "
                                       "geladen worden oder kann nur lesen. \"";
    const std::string saveWarning = "large text: \"Das Add-On kann dieses Macro nicht überschreiben:\\r\\n"
                                    "\\\"Unterschrank-Sammlung.qbm\\\"\"\n"
                                    "    small text: \"Die Erstellung der eigenen Komponenten konnte nicht "
                                    "durchgeführt werden. Das Sammlungs-Macro ist evtl. von einer Archiv-Datei "
                                    "geladen worden oder kann nur lesen. Das gesicherte Objekt wird nicht verfügbar "
                                    "sein, bis das Sammlungs-Macro aktualisiert wurde.\"";
    EXPECT_EQ(Count(session.output, refreshWarning), 1u) << session.output;
    EXPECT_EQ(Count(session.output, saveWarning), 1u) << session.output;
    EXPECT_EQ(Count(session.output, "title: \"Warnung!\""), 2u) << session.output;
    // The start-up refresh asks before the script has a say; the exit status says so.
    EXPECT_EQ(Count(session.output, "unanswered"), 1u) << session.output;
    EXPECT_NE(session.errors.find("the script left 1 question(s) unanswered"), std::string::npos) << session.errors;

    ExpectMembers(library, kKitchenMacro, {"Auszugschrank", "Spülenschrank", "Eckschrank"});
}

// A session that cannot hold its lock writes nothing at all: the temporary file of a
// writer that looks gone from here (on another machine, in another process namespace)
// stays, and a save, of a new component or over an old one, is refused as any write
// is, with the warning that the macro cannot be written, not as an internal error.
TEST_F(SessionScenarios, ASessionThatCannotHoldItsLockDeletesNothingAndSaysItsSaveWasRefused)
{
    for (const char* answers : {"Neu/Eckschrank", "Kuechen/Spülenschrank\nanswer button Ja"}) {
        SCOPED_TRACE(answers);
        FixtureLibrary library("zwei-typen");
        ASSERT_EQ(library.BuildFault(), "");
        const std::string lock = library.PathOf(kvhost::LibraryLocks::kFileName);
        ASSERT_TRUE(std::filesystem::create_directory(lock));  // no lock can be held
        const std::string leftover = std::string(kShelfMacro) + ".tmp-999999999-1";
        std::ofstream(library.PathOf(leftover)) << "half a part";
        const Snapshot before = library.Files();

        e2e::KorvanProcess korvan({"run", "--addon", e2e::kAddOn, "--library", library.Folder(), "--plan",
                                   e2e::kDataDir + "/Kueche.plan", "--script", "-"},
                                  library.Work());
        ASSERT_TRUE(korvan.Started()) << korvan.StartFault();
        korvan.Send(SaveCabinet(answers) + "\nanswer button 1\nmenu\n");
        EXPECT_EQ(korvan.Finish(), 3) << korvan.Errors();  // the start-up refresh's warnings go unanswered
        const std::string output = korvan.Output();
        EXPECT_NE(korvan.Errors().find("this session writes nothing"), std::string::npos) << korvan.Errors();

        EXPECT_TRUE(std::filesystem::exists(library.PathOf(leftover))) << "the temporary file was removed";
        EXPECT_TRUE(library.Files() == before) << "the session wrote or removed a file";
        EXPECT_NE(output.find("'SAVE' wrote nothing"), std::string::npos) << output;
        EXPECT_NE(output.find("large text: \"Das Add-On kann dieses Macro nicht überschreiben:\\r\\n"
                              "\\\"Unterschrank-Sammlung.qbm\\\"\""),
                  std::string::npos)
            << output;
        EXPECT_EQ(output.find("Interner Add-On Fehler!"), std::string::npos) << output;
        std::filesystem::remove(lock);
    }
}

TEST_F(SessionScenarios, ALibraryWithoutContainerTypesIsLeftAsItIsAndTheCommandSaysWhy)
{
    FixtureLibrary library("ohne-typen");
    ASSERT_EQ(library.BuildFault(), "");
    const Snapshot before = library.Files();
    const KorvanResult session = Run(library, {{"answer button 1\nmenu\n", nullptr}});
    EXPECT_EQ(library.Files(), before);
    EXPECT_NE(session.output.find("alert note (-3)\n    title: \"Kommentar\"\n    large text: \"Es befinden sich keine "
                                  "passenden Container Subtypes in der geladenen Bibliothek, um diese Funktion zu "
                                  "aktivieren.\""),
              std::string::npos)
        << session.output;
    EXPECT_EQ(session.output.find("dialog 32501"), std::string::npos);
    EXPECT_NE(session.output.find("library parts written: 0 (0 writes)"), std::string::npos);
}

// The add-on says why it passes a container subtype over in its debug output, which
// the session shows only when asked for.
TEST_F(SessionScenarios, DebugLinesExplainWhatIsPassedOverOnlyWhenAskedFor)
{
    FixtureLibrary library("ohne-typen");
    ASSERT_EQ(library.BuildFault(), "");
    const std::vector<std::string> args = {"run", "--addon", e2e::kAddOn, "--library", library.Folder(),
                                           "--script", "/dev/null"};
    const KorvanResult quiet = e2e::RunKorvan(args, library.Work());
    EXPECT_EQ(quiet.status, 0) << quiet.errors;
    EXPECT_EQ(quiet.output.find("[debug]"), std::string::npos) << quiet.output;
    EXPECT_EQ(quiet.errors, "");

    std::vector<std::string> debugArgs = args;
    debugArgs.push_back("--debug");
    const KorvanResult debug = e2e::RunKorvan(debugArgs, library.Work());
    EXPECT_EQ(debug.status, 0) << debug.errors;
    EXPECT_NE(debug.output.find("'RLPC' 0, 0  (full refresh begins)\n"
                                "  [debug] Mirelo: container subtype \"Halbfertig-Container\" (#2) passed over: "
                                "its coll_guid is empty\n"
                                "  [debug] Mirelo: container subtype \"Verwaist-Container\" (#4) passed over: "
                                "its coll_guid names no loaded part\n"
                                "  [add-on] 'RLPC' 1, 0"),
              std::string::npos)
        << debug.output;
}

TEST_F(SessionScenarios, ASessionStoppedAndStartedAgainOnTheSameLibraryWritesNothing)
{
    FixtureLibrary library("zwei-typen");
    ASSERT_EQ(library.BuildFault(), "");
    Run(library, {{SaveCabinet("Neu/Eckschrank") + "answer button 1\nmenu\n", nullptr}});
    const Snapshot afterFirst = library.Files();
    ASSERT_EQ(afterFirst.count("Neu/Eckschrank.qbm"), 1u);

    const KorvanResult second = Run(library, {});
    EXPECT_EQ(library.Files(), afterFirst);
    EXPECT_NE(second.output.find("'RLPC' 1, 0  (refresh done, nothing modified)"), std::string::npos) << second.output;
    EXPECT_NE(second.output.find("library parts written: 0 (0 writes)"), std::string::npos) << second.output;
    ExpectMembers(library, kKitchenMacro, {"Auszugschrank", "Spülenschrank", "Eckschrank"});
}

// A session holds its library folder from start to end: a second session on it is
// refused before it reads the library (so it cannot rewrite a collection macro from a
// catalogue that misses the first one's saves), and the lock of a killed session is
// taken over by the next.
TEST_F(SessionScenarios, ASecondSessionOnTheLibraryIsRefusedWhileTheFirstRunsAndAKilledOnesLockIsTakenOver)
{
    FixtureLibrary library("zwei-typen");
    ASSERT_EQ(library.BuildFault(), "");
    const std::string lock = library.PathOf(kvhost::LibraryLocks::kFileName);
    const std::string otherWork = library.Work() + "/zweite";
    std::filesystem::create_directory(otherWork);
    const std::vector<std::string> secondSession = {"run", "--addon", e2e::kAddOn, "--library", library.Folder(),
                                                    "--script", "/dev/null"};

    Run(library, {{"", [&] {
                       const Snapshot during = library.Files();
                       const KorvanResult second = e2e::RunKorvan(secondSession, otherWork);
                       EXPECT_EQ(second.status, 1);
                       EXPECT_NE(second.errors.find("korvan run: library folder '" + library.Folder() +
                                                    "' is in use by another korvan session (process "),
                                 std::string::npos)
                           << second.errors;
                       EXPECT_EQ(second.output.find("StartAddOn"), std::string::npos) << second.output;
                       EXPECT_EQ(library.Files(), during);
                       EXPECT_TRUE(std::filesystem::exists(lock));
                   }},
                  {SaveCabinet("Neu/Eckschrank") + "answer button 1\nmenu\n", nullptr}});
    ExpectMembers(library, kKitchenMacro, {"Auszugschrank", "Spülenschrank", "Eckschrank"});

    {
        std::vector<std::string> waiting = secondSession;
        waiting.back() = "-";  // waits for its commands on the standard input
        e2e::KorvanProcess killed(waiting, otherWork);
        ASSERT_TRUE(killed.WaitForOutput("StartAddOn: ", 1)) << killed.Errors();
    }  // ends it with SIGKILL: its lock file stays behind
    ASSERT_TRUE(std::filesystem::exists(lock));
    const KorvanResult next = Run(library, {});
    EXPECT_NE(next.errors.find("took over the session lock of process "), std::string::npos) << next.errors;
    ExpectMembers(library, kKitchenMacro, {"Auszugschrank", "Spülenschrank", "Eckschrank"});
}

// A session that runs in a process namespace of its own has ids that mean other
// processes out here: the refusal of a second session names no process for it.
TEST_F(SessionScenarios, ARefusalNamesNoProcessForASessionThatRunsInAnotherProcessNamespace)
{
    const std::string unshare = "/usr/bin/unshare";
    FixtureLibrary library("zwei-typen");
    ASSERT_EQ(library.BuildFault(), "");
    const std::string otherWork = library.Work() + "/zweite";
    std::filesystem::create_directory(otherWork);
    if (std::filesystem::path(e2e::kKorvan).extension() == ".exe")
        GTEST_SKIP() << "a Windows korvan's process ids are Windows's, the same in every process namespace";
    if (!std::filesystem::exists(unshare))
        GTEST_SKIP() << "this system has no " << unshare << " to start a process namespace";
    const KorvanResult probe = e2e::RunKorvan({"--pid", "--fork", "true"}, otherWork, unshare);
    if (probe.status != 0)
        GTEST_SKIP() << "a process namespace cannot be made here: " << probe.errors;

    e2e::KorvanProcess first({"--pid", "--fork", e2e::kKorvan, "run", "--addon", e2e::kAddOn, "--library",
                              library.Folder(), "--script", "-"},
                             library.Work(), unshare);
    ASSERT_TRUE(first.WaitForOutput("StartAddOn: ", 1)) << first.Errors();
    const KorvanResult second = e2e::RunKorvan(
        {"run", "--addon", e2e::kAddOn, "--library", library.Folder(), "--script", "/dev/null"}, otherWork);
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.errors, "korvan run: library folder '" + library.Folder() +
                                 "' is in use by another korvan session (its process cannot be named here); end "
                                 "that session first (its lock: " +
                                 library.PathOf(kvhost::LibraryLocks::kFileName) + ")\n");
    EXPECT_EQ(first.Finish(), 0) << first.Errors();
}

// A session on a folder inside the one a running session holds, or above it, would
// rewrite the shared macro from a catalogue of its own: it is refused at its start,
// in either order, before it reads the library.
TEST_F(SessionScenarios, ASessionOnAFolderInsideOrAboveARunningSessionsFolderIsRefused)
{
    FixtureLibrary library("zwei-typen");
    ASSERT_EQ(library.BuildFault(), "");
    const std::string otherWork = library.Work() + "/zweite";
    std::filesystem::create_directory(otherWork);
    const struct {
        std::string first, second;
    } cases[] = {
        {library.Folder(), library.PathOf("Regale")},
        {library.PathOf("Kuechen"), library.Folder()},
    };
    for (const auto& c : cases) {
        e2e::KorvanProcess first({"run", "--addon", e2e::kAddOn, "--library", c.first, "--script", "-"},
                                 library.Work());
        ASSERT_TRUE(first.WaitForOutput("StartAddOn: ", 1)) << first.Errors();
        const KorvanResult second = e2e::RunKorvan(
            {"run", "--addon", e2e::kAddOn, "--library", c.second, "--script", "/dev/null"}, otherWork);
        EXPECT_EQ(second.status, 1) << c.second;
        EXPECT_EQ(second.errors.rfind("korvan run: library folder '" + c.second + "' ", 0), 0u) << second.errors;
        EXPECT_NE(second.errors.find(", which is in use by another korvan session (process "), std::string::npos)
            << second.errors;
        EXPECT_EQ(second.output.find("StartAddOn"), std::string::npos) << second.output;
        EXPECT_EQ(first.Finish(), 0) << first.Errors();
    }
}

// An author rebuilds the collection macro while a session runs (an editor writing the
// file in place, or a copy renamed over it): the session's next write of that macro
// must not go from what it read before, and the author's new call template stays.
TEST_F(SessionScenarios, AMacroChangedOnDiskDuringTheSessionKeepsItsNewCallTemplate)
{
    const std::string oldCall = "Fronten=Fronten\n!end";
    const std::string newCall = "Fronten=Fronten, Griff=Griff\n!end";
    for (const bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "written in place" : "renamed over it");
        FixtureLibrary library("zwei-typen");
        ASSERT_EQ(library.BuildFault(), "");
        const std::string macroPath = library.PathOf(kKitchenMacro);
        auto rebuild = [&] {
            kvhost::LibPartFile macro = library.Part(kKitchenMacro);
            for (uint32_t code : {kvsdk::kSect2DScript, kvsdk::kSect3DScript}) {
                kvhost::PartSection* section = macro.Find(code);
                ASSERT_NE(section, nullptr);
                std::vector<uint8_t>& text = section->content;
                std::string script(text.begin(), text.end());
                const size_t at = script.find(oldCall);
                ASSERT_NE(at, std::string::npos) << script;
                script.replace(at, oldCall.size(), newCall);
                text.assign(script.begin(), script.end());
            }
            const std::vector<uint8_t> bytes = kvhost::EncodeLibPartFile(macro);
            const std::string written = inPlace ? macroPath : library.Work() + "/Sammlung.neu";
            std::ofstream(IO::PathFromUtf8(written), std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            if (!inPlace)
                std::filesystem::rename(IO::PathFromUtf8(written), IO::PathFromUtf8(macroPath));
        };
        // The save's refresh meets the changed macro and leaves it (the add-on's warning);
        // once the command has ended the macro is read again and written from that.
        const KorvanResult session =
            Run(library, {{"", rebuild}, {SaveCabinet("Neu/Eckschrank") + "answer button 1\nmenu\n", nullptr}});
        ExpectMembers(library, kKitchenMacro, {"Auszugschrank", "Spülenschrank", "Eckschrank"});
        const std::string script = e2e::Script(library.Part(kKitchenMacro), kvsdk::kSect2DScript);
        EXPECT_EQ(script.rfind("![MACRO_CALL\n!call \"Unterschrank.qbm\" parameters A=A, B=B, ZZYZX=ZZYZX, " + newCall, 0),
                  0u)
            << script;
        EXPECT_NE(script.find("call \"Eckschrank.qbm\" parameters A=A, B=B, ZZYZX=ZZYZX, Fronten=Fronten, Griff=Griff"),
                  std::string::npos)
            << script;
        EXPECT_NE(session.output.find(macroPath + ": changed on disk since this session read it"), std::string::npos)
            << session.output;
        EXPECT_EQ(Count(session.output, "Das Add-On kann dieses Macro nicht überschreiben"), 1u) << session.output;
    }
}

// A session whose lock file is removed (a clean-up, a user clearing what looks like a
// stale lock) or moved away and taken by a second session meanwhile no longer keeps
// others out: it writes nothing more, says so, and leaves the second session's lock
// alone.
class LockLost : public SessionScenarios {
protected:
    // Runs a session on the library, does `toTheLock` to its lock file once the start-up
    // refresh is done, then has the session save a cabinet.
    void SaveAfter(const std::function<void()>& toTheLock)
    {
        ASSERT_EQ(library.BuildFault(), "");
        e2e::KorvanProcess first({"run", "--addon", e2e::kAddOn, "--library", library.Folder(), "--plan",
                                  e2e::kDataDir + "/Kueche.plan", "--script", "-"},
                                 library.Work());
        first.Send("help\n");
        ASSERT_TRUE(first.WaitForOutput("> help\n", 1)) << first.Output() << first.Errors();
        const Snapshot refreshed = library.Files();
        toTheLock();
        if (IsSkipped() || HasFatalFailure())
            return;
        first.Send(SaveCabinet("Neu/Eckschrank") + "answer button 1\nmenu\n");
        EXPECT_EQ(first.Finish(), 0) << first.Errors();
        EXPECT_EQ(library.Files(), refreshed) << first.Output();
        EXPECT_NE(first.Errors().find("warning: library folder '" + library.Folder() + "': the session lock " + lock +
                                      " is no longer this session's (removed or replaced); this session writes nothing"),
                  std::string::npos)
            << first.Errors();
    }

    FixtureLibrary library{"zwei-typen"};
    const std::string lock = library.PathOf(kvhost::LibraryLocks::kFileName);
};

TEST_F(LockLost, ASessionWhoseLockFileWasRemovedStopsWritingAndSaysSo)
{
    SaveAfter([&] {
        ASSERT_TRUE(std::filesystem::remove(IO::PathFromUtf8(lock)));
        if (std::filesystem::exists(IO::PathFromUtf8(lock)))
            GTEST_SKIP() << "this system keeps a removed file, and the lock it carries, until its holder closes it";
    });
}

TEST_F(LockLost, ASessionWhoseLockASecondSessionTookStopsWritingAndLeavesThatLockAlone)
{
    std::unique_ptr<e2e::KorvanProcess> second;
    SaveAfter([&] {
        std::filesystem::rename(IO::PathFromUtf8(lock), IO::PathFromUtf8(library.Work() + "/weg.lock"));
        const std::string otherWork = library.Work() + "/zweite";
        std::filesystem::create_directory(IO::PathFromUtf8(otherWork));
        second = std::make_unique<e2e::KorvanProcess>(
            std::vector<std::string>{"run", "--addon", e2e::kAddOn, "--library", library.Folder(), "--script", "-"},
            otherWork);
        ASSERT_TRUE(second->WaitForOutput("StartAddOn: ", 1)) << second->Errors();
        EXPECT_EQ(second->Errors(), "");
    });
    ASSERT_TRUE(second);
    EXPECT_TRUE(std::filesystem::exists(IO::PathFromUtf8(lock))) << "the second session's lock";
    EXPECT_EQ(second->Finish(), 0) << second->Errors();
    EXPECT_FALSE(std::filesystem::exists(IO::PathFromUtf8(lock)));
}

// What a script that does not fit its session gets: the line refused as it is read,
// or the exit status 3 at the end with the reason; every status the command returns
// is one its help lists.
TEST_F(SessionScenarios, AScriptThatDoesNotFitItsQuestionsEndsWithItsReasonAndAStatusTheHelpLists)
{
    struct Case {
        const char* label;
        std::string script;
        int status;
        const char* reason;  // in the errors; null: none expected
    };
    const Case cases[] = {
        {"AnsweredAsAsked", "select none\nanswer button 1\nmenu\n", 0, nullptr},
        {"UnknownWord", "answer buton 1\nmenu\n", 1, "s.txt:1: answer \"buton 1\" fits no question"},
        {"ButtonZero", "select none\nanswer button 0\nmenu\n", 1, "s.txt:2: answer \"button 0\" fits no question"},
        {"NameWithoutAName", "answer name\n", 1, "s.txt:1: answer \"name\" fits no question"},
        {"CancelWithMore", "answer cancel now\n", 1, "fits no question"},
        {"NoAnswerLeft", "select none\nmenu\n", 3, "the script left 1 question(s) unanswered"},
        {"AnswerThatDoesNotFit", "select none\nanswer click 1\nmenu\n", 3, "the script left 1 question(s) unanswered"},
        {"AnswerLeftOver", "select none\nanswer button 1\nanswer button 1\nmenu\n", 3,
         "1 answer(s) of the script were not asked for"},
    };
    const KorvanResult help = e2e::RunKorvan({"run", "--help"}, std::filesystem::temp_directory_path().string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FixtureLibrary library("zwei-typen");
        ASSERT_EQ(library.BuildFault(), "");
        const std::string script = library.Work() + "/s.txt";
        {
            std::ofstream(script) << c.script;
        }
        const KorvanResult session =
            e2e::RunKorvan({"run", "--addon", e2e::kAddOn, "--library", library.Folder(), "--plan",
                            e2e::kDataDir + "/Kueche.plan", "--script", script},
                           library.Work());
        EXPECT_EQ(session.status, c.status) << session.errors;
        if (c.reason)
            EXPECT_NE(session.errors.find(c.reason), std::string::npos) << session.errors;
        else
            EXPECT_EQ(session.errors, "");
        EXPECT_NE(help.output.find("\n  " + std::to_string(c.status) + "  "), std::string::npos) << help.output;
    }

    // A folder is no script, and a script that cannot be read is named with the reason:
    // the session does not start, as for a plan that is a folder.
    FixtureLibrary library("zwei-typen");
    ASSERT_EQ(library.BuildFault(), "");
    const std::string missing = library.Work() + "/fehlt.txt";
    const struct {
        std::string script, errors;
    } unread[] = {
        {library.Work(), "korvan run: script '" + library.Work() + "': is a folder, not a script file\n"},
        {missing, "korvan run: cannot read the script: " + missing + ": cannot open (No such file or directory)\n"},
    };
    for (const auto& c : unread) {
        const KorvanResult run = e2e::RunKorvan(
            {"run", "--addon", e2e::kAddOn, "--library", library.Folder(), "--script", c.script}, library.Work());
        EXPECT_EQ(run.status, 1) << c.script;
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_EQ(run.output, "") << c.script;
    }
}

// Output that goes to a file is a log: without a script too it gets every event,
// not the progress line of a terminal.
TEST_F(SessionScenarios, OutputThatIsNoTerminalKeepsTheWholeTranscript)
{
    FixtureLibrary library("zwei-typen");
    ASSERT_EQ(library.BuildFault(), "");
    e2e::KorvanProcess korvan({"run", "--addon", e2e::kAddOn, "--library", library.Folder()}, library.Work());
    ASSERT_TRUE(korvan.Started()) << korvan.StartFault();
    korvan.Send("reload\n");
    EXPECT_EQ(korvan.Finish(), 0) << korvan.Errors();
    const std::string output = korvan.Output();
    EXPECT_EQ(Count(output, "  [host] notification: whole library\n"), 2u) << output;
    EXPECT_NE(output.find("  [add-on] 'RLPC' 1, 1  (refresh done, library modified)\n"), std::string::npos) << output;
    EXPECT_NE(output.find("  [host] UpdateLibPartSection wrote #"), std::string::npos) << output;
    EXPECT_EQ(output.find("refresh of "), std::string::npos) << output;
    EXPECT_NE(output.find("StopAddOn: 0x00000000\nsession report:\n"), std::string::npos) << output;
}

} // namespace

// The add-on's warning that refuses a save over a part it needs.
const char kPartNeededWarning[] = "large text: \"Dieses Bibliothekselement ist ein Container Subtype, ein "
                                  "Sammlungs-Macro oder die Vorlage des Mirelo Add-Ons";

// A second file that carries a collection macro's identity, however its name sorts.
struct TwinCase {
    const char* label;
    const char* twin;  // beside the kitchen macro
    bool hardLink;     // else a copy
};

void PrintTo(const TwinCase& c, std::ostream* out)
{
    *out << c.label;
}

class MacroTwinScenarios : public SessionScenarios, public testing::WithParamInterface<TwinCase> {};

// Which of the two files is the macro is not the add-on's to guess: it writes neither
// (a hard link stays one file), passes the type over with a debug line naming both,
// and refuses a save from another type over either name; the session says so once.
TEST_P(MacroTwinScenarios, NeitherFileIsWrittenNorReplacedAndTheSessionNamesBoth)
{
    const TwinCase& c = GetParam();
    FixtureLibrary library("zwei-typen");
    ASSERT_EQ(library.BuildFault(), "");
    const std::filesystem::path macro = library.PathOf(kKitchenMacro), twin = library.PathOf(c.twin);
    std::error_code ec;
    if (c.hardLink)
        std::filesystem::create_hard_link(macro, twin, ec);
    else
        std::filesystem::copy_file(macro, twin, ec);
    if (ec)
        GTEST_SKIP() << "cannot make the second file: " << ec.message();
    const Snapshot before = library.Files();

    const std::string twinName = std::string(c.twin).substr(0, std::strlen(c.twin) - 4);
    std::string answers = "answer select Regal-Container\nanswer click Auswählen\n";
    for (const std::string& name : {std::string("Kuechen/Unterschrank-Sammlung"), twinName})
        answers += "answer name " + name + "\nanswer button Ja\nanswer button 1\n";
    const KorvanResult session = Run(library, {{answers + "answer cancel\nmenu\n", nullptr}}, 0, {"--debug"});

    EXPECT_EQ(e2e::ChangedFiles(before, library.Files()), std::set<std::string>{kShelfMacro});
    if (c.hardLink) {
        EXPECT_TRUE(std::filesystem::equivalent(macro, twin));
    }
    EXPECT_EQ(Count(session.output, kPartNeededWarning), 2u) << session.output;
    const size_t at = session.output.find("[debug] Mirelo: container subtype \"Unterschrank-Container\"");
    ASSERT_NE(at, std::string::npos) << session.output;
    const std::string line = session.output.substr(at, session.output.find('\n', at) - at);
    EXPECT_NE(line.find("passed over: its coll_guid names 2 files, "), std::string::npos) << line;
    EXPECT_NE(line.find("Kuechen/Unterschrank-Sammlung.qbm\""), std::string::npos) << line;
    EXPECT_NE(line.find(std::string(c.twin) + "\""), std::string::npos) << line;
    EXPECT_EQ(Count(session.errors, "the same identity as"), 1u) << session.errors;
}

INSTANTIATE_TEST_SUITE_P(Twins, MacroTwinScenarios,
                         testing::Values(TwinCase{"ACopySortingBefore", "Kuechen/Sammlung-Kopie.qbm", false},
                                         TwinCase{"ACopySortingAfter", "Kuechen/Zweitschrift.qbm", false},
                                         TwinCase{"AHardLinkSortingAfter", "Kuechen/Zweitschrift.qbm", true}),
                         [](const testing::TestParamInfo<TwinCase>& param) { return std::string(param.param.label); });

// A session on a folder that holds a component but not its own container subtype: a
// type whose coll_guid names that component is no component type, and the component
// keeps its scripts.
TEST_F(SessionScenarios, AComponentWhoseOwnTypeIsNotLoadedIsNeverWrittenAsAMacro)
{
    FixtureLibrary library("fremder-typ");
    ASSERT_EQ(library.BuildFault(), "");
    std::filesystem::remove(library.PathOf("Kuechen/Unterschrank-Container.qbm"));
    const Snapshot before = library.Files();
    const KorvanResult session = Run(library, {{"answer button 1\nmenu\n", nullptr}}, 0, {"--debug"});
    EXPECT_EQ(library.Files(), before);
    EXPECT_NE(session.output.find("passed over: its coll_guid names a part that carries coll_guid and coll_name, "
                                  "as a component does, \"Spülenschrank.qbm\""),
              std::string::npos)
        << session.output;
    EXPECT_NE(session.output.find("Es befinden sich keine passenden Container Subtypes"), std::string::npos)
        << session.output;
}
