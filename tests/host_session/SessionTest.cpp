// A `korvan run` session of the add-on module on the example library.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <sstream>

#include "SecondPath.h"
#include "TestLibrary.h"
#include "kvhost/library/FolderScan.h"
#include "kvhost/system/TestHooks.h"
#include "kvhost/session/PartListing.h"
#include "kvhost/session/Session.h"
#include "kvplatform/IO.h"
#include "kvplatform/UiDriver.h"

namespace {

using kvhost::Session;

const std::string kAddOn = std::string(MIRELO_BINARY_DIR) + "/mirelo/Mirelo.kvx";

size_t Count(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

class SessionTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(kAddOn))
            GTEST_SKIP() << "the add-on module is not built: " << kAddOn;
        library.AddSourceFolder(std::string(MIRELO_SOURCE_DIR) + "/examples/library");
        options.addOn = kAddOn;
        options.libraries = {library.Folder()};
        options.plan = std::string(MIRELO_SOURCE_DIR) + "/examples/Wohnzimmer.plan";
    }

    void Run(const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines) {
            std::string error;
            ASSERT_EQ(session.Execute(line, &error), Session::Outcome::Continue) << line << ": " << error;
        }
    }

    kvtest::TestLibrary library;
    kvhost::RunOptions options;
    std::ostringstream out, err;
    KV::ScriptedUiDriver answers;
    KV::ScriptedUiDriver keyboard;  // stands in for the terminal: answers nothing
    Session session{out, err};      // ends before the drivers go
};

TEST_F(SessionTest, StartUpSendsTheWholeLibraryNotificationAndASavedSelectionBecomesAComponent)
{
    ASSERT_TRUE(session.Start(options, answers, &answers)) << err.str();
    const kvhost::HostJournal& journal = session.GetHost().Journal();
    ASSERT_FALSE(journal.notifications.empty());
    EXPECT_EQ(journal.notifications.front().param, 0);
    EXPECT_EQ(journal.notifications.front().slot, 0);
    ASSERT_EQ(journal.libraryRequests.size(), 2u);  // the add-on's word around its refresh
    EXPECT_EQ(journal.libraryRequests[1].phase, 1);

    Run({"select \"Seitenwand links\" \"Boden oben\"", "answer select Regal-Container", "answer click Auswählen",
         "answer name Mein Regal", "answer button 1", "menu"});

    const kvhost::LoadedLibrary& loaded = session.GetHost().Library();
    const kvhost::LibraryPart* saved = loaded.Get(loaded.FindByFileName("Mein Regal.qbm"));
    ASSERT_NE(saved, nullptr) << out.str();
    const kvhost::LibraryPart* container = loaded.Get(loaded.FindByFileName("Regal-Container.qbm"));
    ASSERT_TRUE(saved->Parent());
    EXPECT_EQ(*saved->Parent(), container->Identity());
    EXPECT_TRUE(std::filesystem::exists(library.PathOf("Mein Regal.qbm")));

    session.Finish();
    EXPECT_NE(out.str().find("#" + std::to_string(saved->index) + " Mein Regal.qbm  added"), std::string::npos)
        << out.str();
    EXPECT_EQ(answers.AnswersLeft(), 0u);
}

// The transcript gives a write one line: the part's notification that the write sends
// ends it. Other notifications, also those sent from inside a write, keep lines of their own.
TEST_F(SessionTest, TheTranscriptShowsAWritesNotificationOnTheWritesLine)
{
    session.GetHost().SetWholeLibraryNotificationInWrites(true);
    ASSERT_TRUE(session.Start(options, answers, &answers)) << err.str();
    Run({"select \"Seitenwand links\"", "answer select Regal-Container", "answer click Auswählen",
         "answer name Mein Regal", "answer button 1", "menu"});
    const std::string shown = out.str();
    const size_t writes = session.GetHost().Journal().writes.size();
    ASSERT_GT(writes, 2u);
    EXPECT_EQ(Count(shown, " wrote #"), writes) << shown;
    EXPECT_EQ(Count(shown, ", notification sent\n"), writes) << shown;
    EXPECT_EQ(Count(shown, "notification: part #"), 0u) << shown;
    EXPECT_NE(shown.find("  [host] 'SAVE' wrote #11 Mein Regal.qbm (new part), notification sent\n"
                         "  [host] notification: whole library, from inside 'SAVE'\n"),
              std::string::npos)
        << shown;
    EXPECT_EQ(Count(shown, "notification: whole library, from inside "), writes) << shown;
}

TEST_F(SessionTest, ASaveOnAFullDiskPrintsTheFileAndTheSystemsReasonAndLeavesNoPart)
{
    ASSERT_TRUE(session.Start(options, answers, &answers)) << err.str();
    kvhost::SetWriteFaultHook([](const std::string&) { return ENOSPC; });
    Run({"select \"Seitenwand links\"", "answer select Regal-Container", "answer click Auswählen",
         "answer name Mein Regal", "answer button 1", "menu"});
    kvhost::SetWriteFaultHook(nullptr);

    EXPECT_NE(out.str().find("  [host] 'SAVE' wrote nothing: " + library.PathOf("Mein Regal.qbm") +
                             ": cannot write (No space left on device)\n"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(session.GetHost().Library().FindByFileName("Mein Regal.qbm"), 0);
    EXPECT_FALSE(std::filesystem::exists(library.PathOf("Mein Regal.qbm")));
}

// Where no session lock can be held, another session could write the same folder:
// this one runs, writes nothing and says so once, and a save is refused with that reason.
TEST_F(SessionTest, ASessionThatCannotHoldItsLockWritesNothingAndSaysWhy)
{
    const std::string lockPlace = library.PathOf(kvhost::LibraryLocks::kFileName);
    std::filesystem::create_directory(IO::PathFromUtf8(lockPlace));
    ASSERT_TRUE(session.Start(options, answers, &answers)) << err.str();
    const std::string unheld = "library folder '" + library.Folder() + "': the session lock cannot be taken (" +
                               lockPlace + ": ";
    EXPECT_EQ(err.str().rfind("warning: " + unheld, 0), 0u) << err.str();
    EXPECT_NE(err.str().find("); this session writes nothing\n"), std::string::npos) << err.str();
    Run({"select \"Seitenwand links\"", "answer select Regal-Container", "answer click Auswählen",
         "answer name Mein Regal", "answer button 1", "menu"});
    EXPECT_NE(out.str().find("  [host] 'SAVE' wrote nothing: " + library.PathOf("Mein Regal.qbm") + ": " + unheld),
              std::string::npos)
        << out.str();
    EXPECT_EQ(session.GetHost().Library().FindByFileName("Mein Regal.qbm"), 0);
    EXPECT_FALSE(std::filesystem::exists(IO::PathFromUtf8(library.PathOf("Mein Regal.qbm"))));
}

// A library folder given again by a path that its spelling does not show to be the
// same (a bind mount, letter case a file system folds) is that folder: locked and
// loaded once, not refused as another session's, not loaded twice.
TEST_F(SessionTest, ALibraryFolderGivenAgainByAnotherPathIsLockedAndLoadedOnce)
{
    kvtest::TestLibrary elsewhere;
    const kvtest::SecondPath second(library.Folder(), elsewhere.PathOf("Eingebunden"));
    if (second.Path().empty())
        GTEST_SKIP() << second.Why();
    options.libraries.push_back(second.Path());
    ASSERT_TRUE(session.Start(options, answers, &answers)) << err.str();
    EXPECT_NE(err.str().find("note: " + second.Path() + ": the same folder as " + library.Folder() + ", loaded once\n"),
              std::string::npos)
        << err.str();
    EXPECT_NE(out.str().find("library: 10 parts\n"), std::string::npos) << out.str();
    session.Finish();
    EXPECT_NE(out.str().find("library parts written: 2 (8 writes), 0 of them new"), std::string::npos) << out.str();
}

TEST_F(SessionTest, ACommandThatCannotBeDoneFailsWithItsReason)
{
    ASSERT_TRUE(session.Start(options, keyboard, nullptr)) << err.str();
    struct Case {
        const char* line;
        const char* reason;
    } cases[] = {
        {"fly", "unknown command 'fly'"},
        {"answer button 1", "keyboard"},
        {"select Sofa", "Sofa"},
        {"show Sofa", "Sofa"},
        {"show", "show what?"},
        {"select \"Wand Nord", "double quote"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(session.Execute(c.line, &error), Session::Outcome::Failed) << c.line;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::string error;
    EXPECT_EQ(session.Execute("# ein Kommentar", &error), Session::Outcome::Continue);
    EXPECT_EQ(session.Execute("quit", &error), Session::Outcome::Quit);
}

// The part count after a reload counts the parts loaded, not the indices given out.
TEST_F(SessionTest, AReloadCountsThePartsThatAreLoaded)
{
    ASSERT_TRUE(session.Start(options, answers, &answers)) << err.str();
    EXPECT_NE(out.str().find("library: 10 parts\n"), std::string::npos) << out.str();
    std::filesystem::remove(library.PathOf("Regale/Regal Eiche.qbm"));
    Run({"reload"});
    EXPECT_NE(out.str().find("  library: 9 parts (1 index left empty by files that have gone)\n"), std::string::npos)
        << out.str();
}

// The report says what 'RLPC' reports: the last whole-library refresh, not whether a
// refresh once modified the library.
TEST_F(SessionTest, TheReportNamesTheLastWholeLibraryRefreshAsTheAddOnReportedIt)
{
    ASSERT_TRUE(session.Start(options, answers, &answers)) << err.str();
    ASSERT_TRUE(session.GetHost().Journal().libraryModified) << "the start-up refresh rewrites a macro";
    Run({"reload"});
    session.Finish();
    EXPECT_NE(out.str().find("  the last whole-library refresh, as the add-on reported it ('RLPC'): nothing modified\n"),
              std::string::npos)
        << out.str();
}

TEST_F(SessionTest, APlanThatIsAFolderIsRefused)
{
    options.plan = library.Folder();
    EXPECT_FALSE(session.Start(options, answers, &answers));
    EXPECT_EQ(err.str(), "korvan run: plan '" + library.Folder() + "': is a folder, not a plan file\n");
    EXPECT_EQ(out.str(), "");
}

// The cells a line takes: one for each character, two for the wide ones of a
// folder's name.
size_t Cells(const std::string& utf8)
{
    size_t count = 0;
    for (unsigned char c : utf8)
        count += (c & 0xC0) != 0x80;
    for (size_t at = utf8.find("家具"); at != std::string::npos; at = utf8.find("家具", at + 1))
        count += 2;
    return count;
}

// Every row's last cell, the parent, starts in the same terminal column, whatever
// the names and files before it: umlauts, names longer than the field, long paths,
// wide characters.
TEST_F(SessionTest, TheListingKeepsItsColumnsInLine)
{
    library.Add(kvtest::PartSpec("Küchen/Zubehör/Schränkchen mit einem sehr langen Namen für Gewürze.qbm"));
    library.Add(kvtest::PartSpec("家具/Wäsche.qbm"));
    ASSERT_TRUE(session.Start(options, answers, &answers)) << err.str();
    out.str("");
    Run({"list"});
    const kvhost::Host& host = session.GetHost();
    std::vector<std::string> parents = {"parent"};
    for (int32_t index = 1; index <= host.Library().Count(); ++index)
        parents.push_back(kvhost::PartParentName(host, *host.Library().Get(index)));
    std::istringstream lines(out.str());
    std::set<size_t> parentColumns;
    size_t row = 0;
    for (std::string line; std::getline(lines, line); ++row) {
        ASSERT_LT(row, parents.size()) << out.str();
        ASSERT_GE(line.size(), parents[row].size());
        EXPECT_EQ(line.substr(line.size() - parents[row].size()), parents[row]) << line;
        parentColumns.insert(Cells(line) - Cells(parents[row]));
    }
    EXPECT_EQ(row, parents.size());
    EXPECT_EQ(parentColumns.size(), 1u) << out.str();
    EXPECT_NE(out.str().find("Schränkchen mit einem sehr langen Namen für Gewürze "), std::string::npos);
}

// At a terminal the refresh is one line drawn in place, ended by its outcome; the
// lifecycle lines and the report stay, the notifications and writes are left out.
TEST_F(SessionTest, AtATerminalTheRefreshIsOneProgressLineAndTheLifecycleAndReportStay)
{
    session.ShowProgress();
    ASSERT_TRUE(session.Start(options, keyboard, nullptr)) << err.str();
    Run({"reload"});
    session.Finish();
    const std::string shown = out.str();
    EXPECT_NE(shown.find("StartAddOn: 0x00000000\n\r\x1b[K  refresh of 10 parts: 0 checked, 0 rewritten (0 writes) …"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("\r\x1b[K  refresh of 10 parts: 2 checked, 2 rewritten (8 writes); done, library modified\n"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("\r\x1b[K  refresh of 10 parts: 2 checked, 0 rewritten (0 writes); done, nothing modified\n"
                         "  library: 10 parts\n"),
              std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("notification"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("'RLPC' "), std::string::npos) << shown;
    EXPECT_EQ(shown.find("UpdateLibPartSection"), std::string::npos) << shown;
    EXPECT_NE(shown.find("StopAddOn: 0x00000000\nsession report:\n  library parts written: 2 (8 writes)"),
              std::string::npos)
        << shown;
}

// At a terminal the load of the library folders is a progress line too, before the
// start's lines, and again before the refresh of a reload; the transcript has none.
TEST_F(SessionTest, AtATerminalTheLoadIsAProgressLineBeforeTheRefresh)
{
    session.ShowProgress();
    ASSERT_TRUE(session.Start(options, keyboard, nullptr)) << err.str();
    Run({"reload"});
    const std::string shown = out.str();
    const std::string loaded = "\r\x1b[K  load of the library folders: 8 of 8 part files read; done\n";
    EXPECT_EQ(shown.rfind("\r\x1b[K  load of the library folders: 0 of 8 part files read …", 0), 0u) << shown;
    EXPECT_NE(shown.find(loaded + "library: 10 parts\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find(loaded + "\r\x1b[K  refresh of 10 parts: 0 checked"), std::string::npos) << shown;
    EXPECT_EQ(Count(shown, "; done\n"), 2u) << shown;
    session.Finish();

    std::ostringstream log, logErrors;
    {
        Session logged(log, logErrors);
        ASSERT_TRUE(logged.Start(options, answers, &answers)) << logErrors.str();
    }
    EXPECT_EQ(log.str().find("load of the library"), std::string::npos) << log.str();
    EXPECT_EQ(log.str().rfind("library: 10 parts\n", 0), 0u) << log.str();
}

// What a reload refuses or notes stands on lines of its own, not on the open
// progress line of the refresh that follows the load.
TEST_F(SessionTest, AtATerminalWhatAReloadRefusesFollowsTheEndedProgressLine)
{
    session.ShowProgress();
    ASSERT_TRUE(session.Start(options, keyboard, nullptr)) << err.str();
    std::filesystem::copy_file(IO::PathFromUtf8(library.PathOf("Leuchten/Stehlampe.qbm")),
                               IO::PathFromUtf8(library.PathOf("Leuchten/Lampe \u2603.qbm")));
    Run({"reload"});
    const std::string shown = out.str();
    EXPECT_NE(shown.find("; done, nothing modified\n  warning: refused " + library.PathOf("Leuchten/Lampe \u2603.qbm") +
                         ": the file name holds characters that Windows-1252 cannot hold\n  warning: the library was not "
                         "read whole ('" + library.PathOf("Leuchten/Lampe \u2603.qbm") + "' " + kvhost::kNameNotHeld +
                         "); " + Session::kWritesNothingUntilWhole + "\n  library: 10 parts\n"),
              std::string::npos)
        << shown;
}

// A question in the middle of the refresh (a macro it cannot overwrite) finds the
// progress line ended, and the refresh goes on in a line of its own.
TEST_F(SessionTest, AQuestionDuringTheRefreshEndsTheProgressLineFirst)
{
    std::filesystem::permissions(library.PathOf("Regale/Regale-Sammlung.qbm"), std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write | std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    session.ShowProgress();
    ASSERT_TRUE(session.Start(options, keyboard, nullptr)) << err.str();
    ASSERT_EQ(keyboard.UnansweredCount(), 1u) << "the warning about the macro";
    const std::string shown = out.str();
    EXPECT_EQ(Count(shown, " …\n"), 1u) << shown;
    EXPECT_EQ(Count(shown, "; done, library modified\n"), 1u) << shown;
    EXPECT_LT(shown.find(" …\n"), shown.find("; done, ")) << shown;
}

} // namespace
