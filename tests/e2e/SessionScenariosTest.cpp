// Whole sessions of the add-on in the real `korvan` command, on fixture libraries
// built from tests/data/e2e, judged by the library's files afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "FixtureLibrary.h"
#include "KorvanProcess.h"
#include "korvan/sdk/FourCC.h"

namespace {

using e2e::FixtureLibrary;
using e2e::KorvanResult;
using e2e::Members;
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
    KorvanResult Run(const FixtureLibrary& library, const std::vector<Step>& steps)
    {
        e2e::KorvanProcess korvan({"run", "--addon", e2e::kAddOn, "--library", library.Folder(), "--plan",
                                   e2e::kDataDir + "/Kueche.plan", "--script", "-"},
                                  library.Work());
        EXPECT_TRUE(korvan.Started());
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
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(result.output.find("were not asked for"), std::string::npos) << result.output;
        return result;
    }

    void ExpectMembers(const FixtureLibrary& library, const std::string& macro, const Names& expected)
    {
        const e2e::MacroMembers members = Members(library.Part(macro));
        EXPECT_EQ(members.valueList, expected) << macro << ": value list";
        EXPECT_EQ(members.calls2D, expected) << macro << ": 2D calls";
        EXPECT_EQ(members.calls3D, expected) << macro << ": 3D calls";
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

// Saving the plan's selection under a typed name, once the start-up refresh is done.
struct SaveCase {
    const char* label;
    std::string answers;     // for the save dialog and the alerts that follow
    const char* savedAs;     // the component's file, none when nothing is saved
    bool replaces;           // the file was a component before
    const char* alertTitle;  // shown before the save went through or was cancelled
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
    if (c.alertTitle)
        EXPECT_NE(session.output.find(std::string("title: \"") + c.alertTitle + "\""), std::string::npos)
            << session.output;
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
        // The macro already calls it, so there is nothing to rewrite and nothing to report.
        SaveCase{"ReplacingAComponentAtItsOwnLocation", "Kuechen/Spülenschrank", "Kuechen/Spülenschrank.qbm", true,
                 nullptr, kKitchenMembers},
        SaveCase{"UnderANameUsedElsewhere", "Spülenschrank\nanswer button 1\nanswer cancel", nullptr, false,
                 "Warnung!", kKitchenMembers},
        SaveCase{"UnderNamesLeavingTheLibraryFolder",
                 "../Draußen\nanswer button 1\nanswer name /tmp/Draußen\nanswer button 1\nanswer cancel", nullptr,
                 false, "Ungültiger Name", kKitchenMembers}),
    [](const testing::TestParamInfo<SaveCase>& param) { return std::string(param.param.label); });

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
                      {"reload\n", nullptr}});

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
    // The start-up refresh asks before the script has a say.
    EXPECT_EQ(Count(session.output, "unanswered"), 1u) << session.output;

    ExpectMembers(library, kKitchenMacro, {"Auszugschrank", "Spülenschrank", "Eckschrank"});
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

} // namespace
