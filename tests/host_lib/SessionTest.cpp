// A `korvan run` session of the add-on module on the example library.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sstream>

#include "TestLibrary.h"
#include "kvhost/part/TestHooks.h"
#include "kvhost/session/Session.h"
#include "kvplatform/UiDriver.h"

namespace {

using kvhost::Session;

// Drives a Session with the command lines a user would type and checks what came of them. Start
// takes the options, which name the add-on, the library and the plan, together with the driver
// that answers the dialogs; Execute then runs one line at a time. Results are read from the host's
// journal, the loaded library, the output streams and the disk.
const std::string kAddOn = std::string(MIRELO_BINARY_DIR) + "/mirelo/Mirelo.kvx";

class SessionTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so no test starts a session
        // without the module.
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
            // ASSERT leaves only this helper: after a failed line the remaining lines are dropped,
            // but the calling test goes on behind Run.
            ASSERT_EQ(session.Execute(line, &error), Session::Outcome::Continue) << line << ": " << error;
        }
    }

    kvtest::TestLibrary library;
    kvhost::RunOptions options;
    // Streams cannot be copied, so the session refers to these two and they must be declared
    // before it.
    std::ostringstream out, err;
    KV::ScriptedUiDriver answers;
    KV::ScriptedUiDriver keyboard;  // stands in for the terminal: answers nothing
    Session session{out, err};      // ends before the drivers go
};

TEST_F(SessionTest, StartUpSendsTheWholeLibraryNotificationAndASavedSelectionBecomesAComponent)
{
    // The driver is passed twice: the second time, as a pointer, it takes the replies of the
    // "answer" commands. With nullptr there, as in the last test, "answer" fails.
    ASSERT_TRUE(session.Start(options, answers, &answers)) << err.str();
    const kvhost::HostJournal& journal = session.GetHost().Journal();
    ASSERT_FALSE(journal.notifications.empty());
    EXPECT_EQ(journal.notifications.front().param, 0);
    EXPECT_EQ(journal.notifications.front().slot, 0);
    ASSERT_EQ(journal.libraryRequests.size(), 2u);  // the add-on's word around its refresh
    EXPECT_EQ(journal.libraryRequests[1].phase, 1);

    // The replies are queued before "menu", because that command runs the dialogs that use them
    // up.
    Run({"select \"Seitenwand links\" \"Boden oben\"", "answer select Regal-Container", "answer click Auswählen",
         "answer name Mein Regal", "answer button 1", "menu"});

    const kvhost::LoadedLibrary& loaded = session.GetHost().Library();
    const kvhost::LibraryPart* saved = loaded.Get(loaded.FindByFileName("Mein Regal.qbm"));
    ASSERT_NE(saved, nullptr) << out.str();
    const kvhost::LibraryPart* container = loaded.Get(loaded.FindByFileName("Regal-Container.qbm"));
    ASSERT_TRUE(saved->Parent());
    EXPECT_EQ(*saved->Parent(), container->Identity());
    EXPECT_TRUE(std::filesystem::exists(library.PathOf("Mein Regal.qbm")));

    // The output is searched after Finish, so that what the session prints at its end is included.
    session.Finish();
    EXPECT_NE(out.str().find("#" + std::to_string(saved->index) + " Mein Regal.qbm  added"), std::string::npos)
        << out.str();
    // A reply left over would mean that an expected dialog never asked for it.
    EXPECT_EQ(answers.AnswersLeft(), 0u);
}

TEST_F(SessionTest, ASaveOnAFullDiskPrintsTheFileAndTheSystemsReasonAndLeavesNoPart)
{
    ASSERT_TRUE(session.Start(options, answers, &answers)) << err.str();
    // The hook returns the error number the write is to fail with; ENOSPC gives the "No space left
    // on device" expected below.
    kvhost::SetWriteFaultHook([](const std::string&) { return ENOSPC; });
    Run({"select \"Seitenwand links\"", "answer select Regal-Container", "answer click Auswählen",
         "answer name Mein Regal", "answer button 1", "menu"});
    // Reached even when a command in Run fails, so the write fault does not carry over into later
    // tests.
    kvhost::SetWriteFaultHook(nullptr);

    EXPECT_NE(out.str().find("  [host] 'SAVE' wrote nothing: " + library.PathOf("Mein Regal.qbm") +
                             ": cannot write (No space left on device)\n"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(session.GetHost().Library().FindByFileName("Mein Regal.qbm"), 0);
    EXPECT_FALSE(std::filesystem::exists(library.PathOf("Mein Regal.qbm")));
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
    // One session takes all the lines: a failed command does not end it, and it still accepts a
    // comment and "quit" afterwards.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(session.Execute(c.line, &error), Session::Outcome::Failed) << c.line;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::string error;
    EXPECT_EQ(session.Execute("# ein Kommentar", &error), Session::Outcome::Continue);
    EXPECT_EQ(session.Execute("quit", &error), Session::Outcome::Quit);
}

} // namespace
