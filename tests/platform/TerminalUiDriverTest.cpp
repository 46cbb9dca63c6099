#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "DialogFixture.h"
#include "UiViews.h"
#include "kvplatform/UiDriver.h"

namespace {

using kvtest::TypeDialogView;
using KV::DialogAction;

struct Terminal {
    explicit Terminal(const std::string& input) : in(input), driver(in, out) {}
    std::istringstream in;
    std::ostringstream out;
    KV::TerminalUiDriver driver;
};

TEST(TerminalUiDriverTest, AlertShowsKindTitleTextsAndNumberedButtons)
{
    Terminal terminal("9\nzwei\n2\n");
    KV::AlertView alert{-2, "Warnung!", "Zeile 1\r\nZeile 2 \xFC" "ber", "klein", {"OK", "Anderen Namen w\xE4hlen"}};
    EXPECT_EQ(terminal.driver.ShowAlert(alert), 2);
    const std::string prompt = "Choose a button (1-2): ";
    const std::string hint = "Please type a number from 1 to 2.\n";
    EXPECT_EQ(terminal.out.str(), "\n[Warning] Warnung!\n"
                                  "Zeile 1\nZeile 2 über\n"
                                  "klein\n"
                                  "  1) OK\n"
                                  "  2) Anderen Namen wählen\n" +
                                      prompt + hint + prompt + hint + prompt);
}

TEST(TerminalUiDriverTest, AlertAtTheEndOfInputAnswersOne)
{
    Terminal terminal("");
    EXPECT_EQ(terminal.driver.ShowAlert(KV::AlertView{-1, "Fehler!", std::nullopt, std::nullopt, {"OK", "Nein"}}), 1);
    Terminal enter("\n");
    EXPECT_EQ(enter.driver.ShowAlert(KV::AlertView{-3, "Kommentar", "x", std::nullopt, {"OK"}}), 1);
}

TEST(TerminalUiDriverTest, DialogIsDrawnFromItsLayout)
{
    Terminal terminal("b1\n");
    terminal.driver.NextDialogAction(TypeDialogView({"Fenster", "T\xFCr"}, 2));
    EXPECT_EQ(terminal.out.str(),
              "\n=== Komponenten-Typ auswählen ===\n"
              "Verfügbare Typen:\n"
              "    1  Fenster\n"
              "  * 2  Tür\n" +
                  std::string(40, '-') + "\n" +
                  "  [b2] Abbrechen  [b1] Auswählen\n"
                  "Type an entry's number to choose it, b<N> or a button's text to press it, x to cancel.\n"
                  "> ");
}

TEST(TerminalUiDriverTest, DialogChoices)
{
    struct Case {
        const char* input;
        DialogAction::Kind kind;
        int16_t item, entry;
        int hints;
    };
    const Case cases[] = {
        {"2\n", DialogAction::Select, 4, 2, 0},
        {"3\n0\n1\n", DialogAction::Select, 4, 1, 2},
        {"b1\n", DialogAction::Click, 1, 0, 0},
        {"b3\nb2\n", DialogAction::Click, 2, 0, 1},  // item 3 is no button
        {"  auswählen \n", DialogAction::Click, 1, 0, 0},
        {"ABBRECHEN\n", DialogAction::Click, 2, 0, 0},
        {"x\n", DialogAction::Click, -1, 0, 0},
        {"what\n", DialogAction::Click, -1, 0, 1},  // then the end of input
        {"", DialogAction::Click, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        Terminal terminal(c.input);
        const DialogAction action = terminal.driver.NextDialogAction(TypeDialogView({"Fenster", "T\xFCr"}, 1));
        EXPECT_EQ(action.kind, c.kind);
        EXPECT_EQ(action.item, c.item);
        EXPECT_EQ(action.entry, c.entry);
        int hints = 0;
        for (size_t at = 0; (at = terminal.out.str().find("No such choice.", at)) != std::string::npos; ++at)
            ++hints;
        EXPECT_EQ(hints, c.hints);
    }
}

TEST(TerminalUiDriverTest, TextsCannotSteerTheTerminal)
{
    Terminal terminal("");
    KV::DialogView view = TypeDialogView({"\x1B[2JTyp\x9D" "1"}, 1);
    view.title = "Titel\x07";
    terminal.driver.NextDialogAction(view);
    EXPECT_EQ(terminal.out.str().find('\x1B'), std::string::npos);
    EXPECT_EQ(terminal.out.str().find('\x07'), std::string::npos);
    EXPECT_EQ(terminal.out.str().find("\xC2\x9D"), std::string::npos);
    EXPECT_NE(terminal.out.str().find("?[2JTyp?1"), std::string::npos);
}

TEST(TerminalUiDriverTest, FileNames)
{
    std::string chosen;
    Terminal keep("\n");
    EXPECT_TRUE(keep.driver.AskFileName("Sichern", "Bestandteil ohne Namen", &chosen));
    EXPECT_EQ(chosen, "Bestandteil ohne Namen");

    // A subfolder is the host's to judge; a control character is no name at all.
    Terminal typed("..\nAlt/Tür.qbm\n");
    EXPECT_TRUE(typed.driver.AskFileName("Sichern", "Bestandteil ohne Namen", &chosen));
    EXPECT_EQ(chosen, "Alt/T\xFCr.qbm");
    EXPECT_NE(typed.out.str().find("no control characters"), std::string::npos);

    Terminal cancelled("-\n");
    EXPECT_FALSE(cancelled.driver.AskFileName("Sichern", "x", &chosen));
    Terminal ended("");
    EXPECT_FALSE(ended.driver.AskFileName("Sichern", "x", &chosen));
}

// The whole dialog on the terminal: choose the second entry, confirm.
TEST(TerminalUiDriverTest, RunsAModalDialog)
{
    kvtest::ResImageBuilder image;
    image.Add("QBDG", uint16_t(kvtest::kTypeDialog), kRSLangEnUS, kvtest::TypeDialogResource());
    kvtest::ScopedModule module(image.Bytes(), "Dialogs.kvx");
    const RSModuleId previous = RSSetActiveModule(module.Id());
    Terminal terminal("2\nb1\n");
    KV::SetUiDriver(&terminal.driver);

    kvtest::RecordingCallback callback;
    int32_t chosenValue = -1;
    callback.onInit = [](int16_t id) { kvtest::FillPopup(id, {{"Fenster", 0}, {"T\xFCr", 2}}); };
    callback.onClick = [&](int16_t id, int16_t item) -> int16_t {
        chosenValue = dgFt->PopupGetEntryValue(id, kvtest::kPopupItem, dgFt->PopupGetSelected(id, kvtest::kPopupItem));
        return item == 1 ? 1 : 0;
    };
    EXPECT_EQ(DGModalDialog(kvtest::kTypeDialog, kvtest::RecordingCallback::Call, &callback), 1);
    EXPECT_EQ(chosenValue, 2);
    EXPECT_NE(terminal.out.str().find("  * 2  Tür\n"), std::string::npos) << "redrawn with the new choice";

    KV::SetUiDriver(nullptr);
    RSSetActiveModule(previous);
}

} // namespace
