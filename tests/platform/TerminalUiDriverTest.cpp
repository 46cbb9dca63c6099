/*
 * Runs the terminal user-interface driver on string streams and compares what it prints and
 * returns for alerts, popup dialogs and file-name questions. Scripted answers go in through the
 * input stream, and the result comes back as a button number, a dialog action or a string, while
 * drawings, prompts and hints gather in the output stream. Texts handed to the driver are
 * Windows-1252 and what it prints is UTF-8, so a text is written with \xFC where the expected
 * screen shows ü. The last test installs the driver globally and runs a modal dialog through the
 * resource and dialog managers.
 */
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>

#include "DialogFixture.h"
#include "UiViews.h"
#include "kvplatform/UiDriver.h"

namespace {

using kvtest::TypeDialogView;
using KV::DialogAction;

// Members are built in the order they are declared, and the driver is built from both streams.
// Declared before them, it would be handed streams that do not exist yet.
struct Terminal {
    explicit Terminal(const std::string& input) : in(input), driver(in, out) {}
    std::istringstream in;
    std::ostringstream out;
    KV::TerminalUiDriver driver;
};

TEST(TerminalUiDriverTest, AlertIsAFramedBoxWithKindMarkTitleWrappedTextsAndButtons)
{
    // 9 is beyond the two buttons and "zwei" is neither a number nor a button's text, so both are
    // refused before 2 is taken. That makes three prompts and two hints in the output.
    Terminal terminal("9\nzwei\n2\n");
    // The literal is split before "ber" because a hex escape swallows the hex digits after it, and
    // b and e are such digits. The CR LF pair makes one line break in the box.
    KV::AlertView alert{-2, "Warnung!", "Zeile 1\r\nZeile 2 \xFC" "ber", "klein", {"OK", "Anderen Namen w\xE4hlen"}};
    EXPECT_EQ(terminal.driver.ShowAlert(alert), 2);
    const std::string prompt = "Type 1-2, or press Enter for OK: ";
    // The widest row sets the frame: the buttons take 9 + 2 + 27 = 38 cells, plus a space at
    // either side. The whole output is compared, so an echo of the typed answers would fail here
    // too.
    EXPECT_EQ(terminal.out.str(), "\n"
                                  "┌─ (!) Warnung! ─────────────────────────┐\n"
                                  "│ Zeile 1                                │\n"
                                  "│ Zeile 2 über                           │\n"
                                  "│                                        │\n"
                                  "│ klein                                  │\n"
                                  "│                                        │\n"
                                  "│ [ 1: OK ]  [ 2: Anderen Namen wählen ] │\n"
                                  "└────────────────────────────────────────┘\n" +
                                      prompt + "No such button. " + prompt + "No such button. " + prompt);
}

TEST(TerminalUiDriverTest, LongAlertTextsAreWrappedNeverCut)
{
    Terminal terminal("\n");
    // 70 letters are more than the 64 cells a row of text gets in this box, so wrapping at blanks
    // is not enough.
    const std::string word = std::string(70, 'w');
    const std::string text = "Die Erstellung der eigenen Komponenten konnte nicht durchgef\xFChrt werden. " + word;
    EXPECT_EQ(terminal.driver.ShowAlert(KV::AlertView{-1, "Fehler!", text, std::nullopt, {"OK"}}), 1);
    const std::string out = terminal.out.str();
    EXPECT_NE(out.find("┌─ (x) Fehler! ─"), std::string::npos) << out;
    // This row fills the 64 cells exactly. The ü is two bytes in UTF-8 but one cell, so a width
    // counted in bytes would come to 65 and move the last word down.
    EXPECT_NE(out.find("│ Die Erstellung der eigenen Komponenten konnte nicht durchgeführt │\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("│ werden." ), std::string::npos) << out;
    // The long word is broken at the box's width and goes on in the next line.
    EXPECT_NE(out.find("│ " + std::string(64, 'w') + " │\n│ " + std::string(6, 'w') + " "), std::string::npos) << out;
    // With one button there is no range to offer, so the prompt names Enter alone.
    EXPECT_NE(out.find("Press Enter for OK: "), std::string::npos);
}

// The heading speaks the alert's own language: its title beside the mark of its kind,
// no English word.
TEST(TerminalUiDriverTest, AlertHeadingIsTheTitleBesideTheMarkOfItsKind)
{
    struct Case {
        int16_t kind;
        std::optional<std::string> title;
        const char* heading;
    };
    // Kinds -1, -2 and -3 have a mark and 7 has none, which leaves the bare title. A missing title
    // leaves the bare mark, with no gap where the title would stand.
    const Case cases[] = {
        {-1, "Fehler", "┌─ (x) Fehler ─"},
        {-2, "Warnung!", "┌─ (!) Warnung! ─"},
        {-3, "Kommentar", "┌─ (i) Kommentar ─"},
        {-3, std::nullopt, "┌─ (i) ─"},
        {7, "Hallo", "┌─ Hallo ─"},
    };
    for (const Case& c : cases) {
        Terminal terminal("\n");
        terminal.driver.ShowAlert(KV::AlertView{c.kind, c.title, "x", std::nullopt, {"OK"}});
        const std::string out = terminal.out.str();
        // Position 0 means that nothing but one line break is printed before the heading.
        EXPECT_EQ(out.find(std::string("\n") + c.heading), 0u) << out;
        // No title, text or button in the table contains these words, so a match would be the
        // driver's own wording.
        for (const char* english : {"Error", "Warning", "Note", "Message"})
            EXPECT_EQ(out.find(english), std::string::npos) << out;
    }
}

TEST(TerminalUiDriverTest, AlertAnswers)
{
    // The hint is a piece of output that must appear, or null where the answer alone is checked.
    // Buttons count from 1, and rows that leave out defaultButton get the first.
    struct Case {
        const char* input;
        std::vector<std::string> buttons;
        int16_t button;
        const char* hint;
        int16_t defaultButton = 1;
    };
    // Refused answers make the driver ask again within the same call, so "3\n2\n" gives the hint
    // and then 2. An alert without buttons still answers 1.
    const Case cases[] = {
        {"", {"Ja", "Nein"}, 2, nullptr},                      // the end of input: the last button
        {"", {"OK"}, 1, nullptr},
        {"\n", {"OK", "Nein"}, 1, nullptr},                    // Enter: the default button, the first
        {"\n", {"Ja", "Nein"}, 2, "press Enter for Nein: ", 2},  // or the one the alert names
        {"1\n", {"Ja", "Nein"}, 1, nullptr, 2},
        {"\n", {"OK"}, 1, "Press Enter for OK: ", 3},           // one it has not: the first
        {"nein\n", {"OK", "Nein"}, 2, nullptr},                // a button's text
        {"3\n2\n", {"OK", "Nein"}, 2, "No such button."},
        {"x\n\n", {"OK"}, 1, "This alert has only one button."},
        {"1\n", {}, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        Terminal terminal(c.input);
        EXPECT_EQ(terminal.driver.ShowAlert(KV::AlertView{-3, "Kommentar", "x", std::nullopt, c.buttons, c.defaultButton}),
                  c.button);
        if (c.hint) {
            EXPECT_NE(terminal.out.str().find(c.hint), std::string::npos) << terminal.out.str();
        }
    }
}

TEST(TerminalUiDriverTest, DialogIsAFramedBoxDrawnFromItsLayout)
{
    Terminal terminal("b1\n");
    // The second entry is the selected one, so it appears in the popup's box and carries the star
    // in the list below the frame.
    KV::DialogView view = TypeDialogView({"Fenster", "T\xFCr"}, 2);
    terminal.driver.NextDialogAction(view);
    const std::string blank = "│" + std::string(60, ' ') + "│\n";
    // b1 and b2 go by item number and not by place: item 1, Auswählen, is drawn to the right of
    // item 2.
    EXPECT_EQ(terminal.out.str(),
              "\n"
              "┌─ Komponenten-Typ auswählen ────────────────────────────────┐\n" +
                  blank +
                  "│   Verfügbare Typen:                                        │\n" +
                  blank +
                  "│   [ Tür                                              ▾ ]   │\n" +
                  blank + blank + blank +
                  "│ ────────────────────────────────────────────────────────── │\n" +
                  blank +
                  "│     [ Abbrechen ]                    [ Auswählen ]         │\n" +
                  blank + blank +
                  "└────────────────────────────────────────────────────────────┘\n"
                  "Entries of the popup:\n"
                  "    1  Fenster\n"
                  "  * 2  Tür\n"
                  "Type 1-2 for an entry, Enter or b1 for Auswählen, b2 for Abbrechen, x to close.\n"
                  "> ");
}

TEST(TerminalUiDriverTest, DialogChoices)
{
    // For a click, entry is 0 and item is the button, or -1 when the dialog is left without one.
    // The last field is the number of answers refused on the way.
    struct Case {
        const char* input;
        DialogAction::Kind kind;
        int16_t item, entry;
        int hints;
    };
    // A bare number picks a popup entry and a b with a number picks a button. With two entries, 3
    // and 0 are both out of range, so "3\n0\n1\n" gives two hints and then entry 1. Texts match
    // whatever their case and with blanks around them, and typed UTF-8 finds an entry held as
    // Windows-1252.
    const Case cases[] = {
        {"2\n", DialogAction::Select, 4, 2, 0},
        {"3\n0\n1\n", DialogAction::Select, 4, 1, 2},
        {"tür\n", DialogAction::Select, 4, 2, 0},  // an entry's text
        {"\n", DialogAction::Click, 1, 0, 0},      // Enter: the default button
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
        // Stepping one past each match is what ends the search; from the same position, find would
        // return the same match again.
        for (size_t at = 0; (at = terminal.out.str().find("No such choice.", at)) != std::string::npos; ++at)
            ++hints;
        EXPECT_EQ(hints, c.hints);
    }
}

TEST(TerminalUiDriverTest, AnEmptyPopupSaysSoAndTheDialogCanStillBeLeft)
{
    // Without entries, even 1 is refused, and the x after it leaves the dialog.
    Terminal terminal("1\nx\n");
    const DialogAction action = terminal.driver.NextDialogAction(TypeDialogView({}, 0));
    EXPECT_EQ(action.item, -1);
    EXPECT_NE(terminal.out.str().find("The popup has no entries.\n"), std::string::npos);
    // The range of entries drops out of the prompt, while the buttons stay on offer.
    EXPECT_NE(terminal.out.str().find("Type Enter or b1 for Auswählen, b2 for Abbrechen, x to close."), std::string::npos) << terminal.out.str();
}

TEST(TerminalUiDriverTest, TextsCannotSteerTheTerminal)
{
    // Empty input ends both questions at once, so the output holds the drawn texts and the
    // driver's own words.
    Terminal terminal("");
    // \x9D is a control character that opens a command on terminals that obey C1 codes. The
    // literal is split after it because the 1 would be read as a further hex digit.
    KV::DialogView view = TypeDialogView({"\x1B[2JTyp\x9D" "1"}, 1);
    view.title = "Titel\x07";
    terminal.driver.NextDialogAction(view);
    terminal.driver.ShowAlert(KV::AlertView{-1, "\x1B]0;x\x07", "\x1B[31m", std::nullopt, {"\x1B[0m"}});
    EXPECT_EQ(terminal.out.str().find('\x1B'), std::string::npos);
    EXPECT_EQ(terminal.out.str().find('\x07'), std::string::npos);
    // Converted to UTF-8 as a control character, \x9D would come out as these two bytes. The next
    // check shows that a question mark takes its place and that the printable characters around it
    // stay.
    EXPECT_EQ(terminal.out.str().find("\xC2\x9D"), std::string::npos);
    EXPECT_NE(terminal.out.str().find("?[2JTyp?1"), std::string::npos);
}

TEST(TerminalUiDriverTest, FileNames)
{
    std::string chosen;
    Terminal keep("\n");
    EXPECT_TRUE(keep.driver.AskFileName("Sichern", "Bestandteil ohne Namen", &chosen));
    EXPECT_EQ(chosen, "Bestandteil ohne Namen");
    EXPECT_NE(keep.out.str().find("Enter alone takes \"Bestandteil ohne Namen\", - cancels."), std::string::npos);

    // A subfolder is the host's to judge; ".." is no name at all.
    Terminal typed("..\nAlt/Tür.qbm\n");
    // The refused ".." does not end the question: the same call asks again and takes the second
    // line.
    EXPECT_TRUE(typed.driver.AskFileName("Sichern", "Bestandteil ohne Namen", &chosen));
    // The name is typed in UTF-8 and handed back in Windows-1252, so the two bytes of ü become
    // one.
    EXPECT_EQ(chosen, "Alt/T\xFCr.qbm");
    EXPECT_NE(typed.out.str().find("That is no file name."), std::string::npos);

    // Input that is not typed at a terminal is shown after its prompt.
    std::istringstream piped("Neu/Tisch\n");
    std::ostringstream shown;
    // The third argument turns the echo on. The drivers built without it leave the typed line out
    // of their output.
    KV::TerminalUiDriver echoing(piped, shown, true);
    EXPECT_TRUE(echoing.AskFileName("Sichern", "x", &chosen));
    EXPECT_NE(shown.str().find("Name: Neu/Tisch\n"), std::string::npos) << shown.str();

    Terminal cancelled("-\n");
    EXPECT_FALSE(cancelled.driver.AskFileName("Sichern", "x", &chosen));
    Terminal ended("");
    EXPECT_FALSE(ended.driver.AskFileName("Sichern", "x", &chosen));
}

// Input that ends once and then goes on, as a terminal's does after Ctrl-D.
class CtrlDInput : public std::streambuf {
public:
    // The read area points straight into the object's own strings, so these must stay unchanged
    // while a stream reads from it.
    CtrlDInput(std::string before, std::string after) : before_(std::move(before)), after_(std::move(after))
    {
        setg(before_.data(), before_.data(), before_.data() + before_.size());
    }

protected:
    // Runs when the read area is used up. The first call reports an end, the next one opens
    // after_, and once that is read too the end is final.
    int_type underflow() override
    {
        if (!ended_) {
            ended_ = true;
            return traits_type::eof();
        }
        // An empty after_ has to be caught here, because the last line reads a character from it.
        if (gptr() == after_.data() + after_.size() || after_.empty())
            return traits_type::eof();
        setg(after_.data(), after_.data(), after_.data() + after_.size());
        // Returns the character without stepping over it, as underflow must; the stream takes it
        // afterwards.
        return traits_type::to_int_type(*gptr());
    }

private:
    std::string before_, after_;
    bool ended_ = false;
};

// Ctrl-D cancels the question it interrupts, says what it cancelled, and the input
// reads on after it.
TEST(TerminalUiDriverTest, EndOfInputCancelsOnlyTheQuestionItInterruptsAndSaysSo)
{
    // ask puts one question and checks its answer itself; said is the text the output must end
    // with.
    struct Case {
        const char* label;
        std::function<void(KV::TerminalUiDriver&)> ask;
        const char* said;
    };
    // Nobody typed Enter after the prompt, so the driver has to end that line itself. Hence the
    // line break before each message.
    const Case cases[] = {
        {"dialog", [](KV::TerminalUiDriver& driver) {
             const KV::DialogView view = TypeDialogView({"Fenster"}, 1);
             EXPECT_EQ(driver.NextDialogAction(view).item, -1);
             // The message depends on the item the dialog was closed with, which the driver learns
             // from this call and not from its own -1.
             driver.DialogClosed(view, 2);  // the add-on closes it with its cancel button
         }, "\nDialog \"Komponenten-Typ auswählen\" cancelled (closed with Abbrechen).\n"},
        {"alert", [](KV::TerminalUiDriver& driver) {
             EXPECT_EQ(driver.ShowAlert(KV::AlertView{-2, "Warnung!", "x", std::nullopt, {"Ja", "Nein"}}), 2);
         }, "Type 1-2, or press Enter for Ja: \nAlert \"Warnung!\" cancelled with Nein.\n"},
        {"alert without a title", [](KV::TerminalUiDriver& driver) {
             EXPECT_EQ(driver.ShowAlert(KV::AlertView{-3, std::nullopt, "x", std::nullopt, {"OK"}}), 1);
         }, "Press Enter for OK: \nAlert cancelled with OK.\n"},
        {"file name", [](KV::TerminalUiDriver& driver) {
             std::string chosen;
             EXPECT_FALSE(driver.AskFileName("Sichern", "x", &chosen));
         }, "Name: \n\"Sichern\" cancelled: no file name given.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CtrlDInput input("", "list\n");
        std::istream in(&input);
        std::ostringstream out;
        KV::TerminalUiDriver driver(in, out);
        c.ask(driver);
        const std::string said = c.said;
        // Compares the tail of the output. The min keeps the start from going below zero: with 10
        // characters printed and 40 expected it is 10 - 10 = 0, where a plain subtraction would
        // wrap round and make substr throw.
        EXPECT_EQ(out.str().substr(out.str().size() - std::min(out.str().size(), said.size())), said) << out.str();
        std::string next;
        // This succeeds only if the stream's end state was cleared after the question. The test
        // does not clear it, so the driver has to. Getting "list" whole shows that the question
        // took nothing of the next line.
        EXPECT_TRUE(std::getline(in, next));
        EXPECT_EQ(next, "list");
    }
}

// A dialog left by its close box says it was cancelled; one left by a button, which.
TEST(TerminalUiDriverTest, ADialogSaysWhetherItWasCancelled)
{
    // The same result 2 reads "cancelled" after x and "closed" after b2. DialogClosed therefore
    // depends on how the preceding NextDialogAction was answered, and the two must be called in
    // that order.
    const struct {
        const char* input;
        int16_t result;
        const char* said;
    } cases[] = {
        {"x\n", 2, "Dialog \"Komponenten-Typ auswählen\" cancelled (closed with Abbrechen).\n"},
        {"x\n", -1, "Dialog \"Komponenten-Typ auswählen\" cancelled.\n"},
        {"b2\n", 2, "Dialog \"Komponenten-Typ auswählen\" closed with Abbrechen.\n"},
        {"\n", 1, "Dialog \"Komponenten-Typ auswählen\" closed with Auswählen.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        Terminal terminal(c.input);
        const KV::DialogView view = TypeDialogView({"Fenster"}, 1);
        terminal.driver.NextDialogAction(view);
        terminal.driver.DialogClosed(view, c.result);
        const std::string out = terminal.out.str();
        // Takes everything after the first "> ", the end of the prompt; the drawing above it
        // contains no such pair.
        EXPECT_EQ(out.substr(out.find("> ") + 2), c.said) << out;
    }
}

// The whole dialog on the terminal: choose the second entry, confirm.
TEST(TerminalUiDriverTest, RunsAModalDialog)
{
    kvtest::ResFileBuilder resFile;
    resFile.Add("QBDG", uint16_t(kvtest::kTypeDialog), kRSLangEnUS, kvtest::TypeDialogResource());
    kvtest::ScopedModule module(resFile.Bytes(), "Dialogs.kvx");
    // DGModalDialog is given a number and no module, so the module holding the dialog has to be
    // the active one.
    const RSModuleId previous = RSSetActiveModule(module.Id());
    Terminal terminal("2\nb1\n");
    // The driver is a local object, so it must be uninstalled before the test returns.
    KV::SetUiDriver(&terminal.driver);

    kvtest::RecordingCallback callback;
    int32_t chosenValue = -1;
    // The values differ from the positions: entry 1 carries 0 and entry 2 carries 2.
    callback.onInit = [](int16_t id) { kvtest::FillPopup(id, {{"Fenster", 0}, {"T\xFCr", 2}}); };
    // Reads the value while the dialog is still open. The 1 returned for item 1 is what
    // DGModalDialog gives back.
    callback.onClick = [&](int16_t id, int16_t item) -> int16_t {
        chosenValue = dgFt->PopupGetEntryValue(id, kvtest::kPopupItem, dgFt->PopupGetSelected(id, kvtest::kPopupItem));
        return item == 1 ? 1 : 0;
    };
    EXPECT_EQ(DGModalDialog(kvtest::kTypeDialog, kvtest::RecordingCallback::Call, &callback), 1);
    // The value 2 belongs to the second entry alone; the first would give 0, and a click that
    // never came would leave -1.
    EXPECT_EQ(chosenValue, 2);
    EXPECT_NE(terminal.out.str().find("  * 2  Tür\n"), std::string::npos) << "redrawn with the new choice";
    EXPECT_NE(terminal.out.str().find("Dialog \"Komponenten-Typ auswählen\" closed with Auswählen.\n"),
              std::string::npos);

    // The checks above are EXPECTs, so a failed one still reaches these two lines and later tests
    // find the former state.
    KV::SetUiDriver(nullptr);
    RSSetActiveModule(previous);
}

} // namespace
