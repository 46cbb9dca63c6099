// Alerts and dialogs on a text terminal: drawn as boxes, answered one line at a time.
#include <algorithm>
#include <istream>
#include <ostream>

#include "kvplatform/Texts.h"
#include "kvplatform/UiDriver.h"
#include "ui/Choices.h"
#include "ui/TerminalDrawing.h"

namespace KV {
namespace {

using namespace kvplatform::ui;

// Item 1 is the dialog's default button: Enter presses it.
const DialogItemView* DefaultButton(const DialogView& dialog)
{
    // DialogKeys compares this result by address with the elements of dialog.items, so it has to
    // point into the dialog and not at a copy.
    const DialogItemView* item = FindItem(dialog, 1);
    return item != nullptr && item->kind == kItemButton ? item : nullptr;
}

// The popup's entries, numbered as the user types them.
void ListEntries(std::ostream& out, const DialogItemView& popup)
{
    if (popup.entries.empty()) {
        out << "The popup has no entries.\n";
        return;
    }
    out << "Entries of the popup:\n";
    for (size_t i = 0; i < popup.entries.size(); ++i)
        out << (int(i) + 1 == popup.selectedEntry ? "  * " : "    ") << i + 1 << "  " << ForTerminal(popup.entries[i])
            << "\n";
}

// What the user can type: "Type 1-2 for an entry, Enter or b1 for Auswählen, b2 for
// Abbrechen, x to close."
std::string DialogKeys(const DialogView& dialog)
{
    std::string keys = "Type ";
    // Only the first popup can be answered by typing, the same one DialogChoice looks up. A single
    // entry reads "Type 1", two read "Type 1-2".
    if (const DialogItemView* popup = FirstPopup(dialog); popup != nullptr && !popup->entries.empty())
        keys += (popup->entries.size() == 1 ? std::string("1") : "1-" + std::to_string(popup->entries.size())) +
                " for an entry, ";
    for (const DialogItemView& item : dialog.items) {
        if (item.kind != kItemButton)
            continue;
        keys += (&item == DefaultButton(dialog) ? "Enter or b" : "b") + std::to_string(item.number) + " for " +
                ForTerminal(item.text) + ", ";
    }
    return keys + "x to close.";
}

// Turns one typed line into an action, or nullopt when it fits nothing, which makes
// NextDialogAction ask again. The order decides ambiguous input: Enter, the cancel words, entry
// numbers, b-numbers, then texts. A button whose text is "x" is therefore reached only by its
// number.
std::optional<DialogAction> DialogChoice(const DialogView& dialog, const std::string& line)
{
    if (line.empty()) {
        if (const DialogItemView* button = DefaultButton(dialog))
            return DialogAction{DialogAction::Click, button->number, 0};
        return std::nullopt;
    }
    // Item -1 stands for the close box; NextDialogAction and the transcript test for the same
    // value.
    if (line == "x" || line == "X" || line == "-" || line == "cancel")
        return DialogAction{DialogAction::Click, -1, 0};
    const DialogItemView* popup = FirstPopup(dialog);
    if (const std::optional<int16_t> entry = ParseNumber(line)) {
        // The test for less than 1 must come before the cast, which would turn a negative number
        // into a huge one. With two entries, "3" is refused here and is not tried as a text.
        if (popup == nullptr || *entry < 1 || size_t(*entry) > popup->entries.size())
            return std::nullopt;
        return DialogAction{DialogAction::Select, popup->number, *entry};
    }
    // A lone "b", or a word such as "beenden" whose rest is no number, goes on to the comparison
    // by text. "b2" is settled here, even when item 2 is no button.
    if (line.size() > 1 && (line[0] == 'b' || line[0] == 'B'))
        if (const std::optional<int16_t> number = ParseNumber(line.substr(1))) {
            const DialogItemView* item = FindItem(dialog, *number);
            if (item == nullptr || item->kind != kItemButton)
                return std::nullopt;
            return DialogAction{DialogAction::Click, item->number, 0};
        }
    // A button or an entry by its text, letter case ignored.
    const std::string text = CHUtf8ToCp1252(line);
    // The typed line is UTF-8 and the dialog's texts are Windows-1252, hence the conversion first.
    // Buttons are tried before entries, so a text shared by both presses the button.
    if (const DialogItemView* button = FindButton(dialog, text, true))
        return DialogAction{DialogAction::Click, button->number, 0};
    if (popup != nullptr)
        for (size_t i = 0; i < popup->entries.size(); ++i)
            if (CHCompareASCII(popup->entries[i].c_str(), text.c_str(), kCHIgnoreCase) == 0)
                return DialogAction{DialogAction::Select, popup->number, int16_t(i + 1)};
    return std::nullopt;
}

} // namespace

// Gives the line trimmed, so one of blanks alone counts as Enter. On false *line is not assigned,
// and callers must treat the question as cancelled.
bool TerminalUiDriver::ReadLine(std::string* line)
{
    std::string raw;
    if (!std::getline(in_, raw)) {
        // The end of input (Ctrl-D) ends only this question: a terminal goes on
        // giving lines afterwards, and the session's prompt reads on.
        in_.clear();
        out_ << "\n";
        return false;
    }
    if (echoInput_)
        out_ << raw << "\n";
    *line = Trim(raw);
    return true;
}

// Returns a button number counted from 1, asking until the answer fits.
int16_t TerminalUiDriver::ShowAlert(const AlertView& alert)
{
    out_ << "\n" << DrawAlert(alert);
    const auto count = int16_t(alert.buttons.size());
    // A default outside the buttons falls back to the first: with two buttons, 0 or 5 gives 1.
    // Without buttons this is 1 as well, and the next line must not index the empty list.
    const int16_t enter = alert.defaultButton >= 1 && alert.defaultButton <= count ? alert.defaultButton : 1;
    const std::string shown = count > 0 ? ForTerminal(alert.buttons[size_t(enter - 1)]) : std::string("close");
    const std::string prompt = count > 1 ? "Type 1-" + std::to_string(count) + ", or press Enter for " + shown + ": "
                                         : "Press Enter for " + shown + ": ";
    std::string line;
    for (;;) {
        out_ << prompt << std::flush;
        if (!ReadLine(&line)) {
            // Cancelled: the last button, the one that changes nothing.
            out_ << "Alert" << (alert.title ? " \"" + ForTerminal(*alert.title) + "\"" : std::string()) << " cancelled"
                 << (count > 0 ? " with " + ForTerminal(alert.buttons.back()) : std::string()) << ".\n";
            // An alert without buttons still answers 1, the same as Enter gives there.
            return std::max<int16_t>(count, 1);
        }
        if (line.empty())
            return enter;
        // The upper limit is at least 1, so "1" is accepted even when there are no buttons.
        if (const std::optional<int16_t> chosen = ParseNumber(line); chosen && *chosen >= 1 && *chosen <= std::max<int16_t>(count, 1))
            return *chosen;
        const std::string text = CHUtf8ToCp1252(line);
        for (int16_t i = 0; i < count; ++i)
            if (CHCompareASCII(alert.buttons[size_t(i)].c_str(), text.c_str(), kCHIgnoreCase) == 0)
                return int16_t(i + 1);
        out_ << (count > 1 ? "No such button. " : "This alert has only one button. ");
    }
}

// Delivers one action per call and draws the dialog afresh each time, from the view the caller
// passes. Unusable lines are answered with the keys again, without a redraw.
DialogAction TerminalUiDriver::NextDialogAction(const DialogView& dialog)
{
    out_ << "\n" << DrawDialog(dialog);
    if (const DialogItemView* popup = FirstPopup(dialog))
        ListEntries(out_, *popup);
    const std::string keys = DialogKeys(dialog);
    out_ << keys << "\n";
    std::string line;
    for (;;) {
        out_ << "> " << std::flush;
        // The end of input counts as the close box, just like typing x.
        const std::optional<DialogAction> action =
            ReadLine(&line) ? DialogChoice(dialog, line) : DialogAction{DialogAction::Click, -1, 0};
        if (action) {
            // Remembered for DialogClosed, which is given only the result and could not tell a
            // close box from a button. Each later action overwrites it.
            closeBoxClicked_ = action->kind == DialogAction::Click && action->item == -1;
            return *action;
        }
        out_ << "No such choice.\n" << keys << "\n";
    }
}

void TerminalUiDriver::DialogClosed(const DialogView& dialog, int16_t result)
{
    // Left by its close box (x, or Ctrl-D): the user sees that nothing was chosen,
    // whichever button the dialog closed with.
    const DialogItemView* item = FindItem(dialog, result);
    // Stays empty when the result names no button. With a button "Abbrechen", x leads to:
    // cancelled (closed with Abbrechen).
    const std::string button = item != nullptr && item->kind == kItemButton ? " with " + ForTerminal(item->text) : "";
    out_ << "Dialog \"" << ForTerminal(dialog.title) << "\" "
         << (closeBoxClicked_ ? "cancelled" + (button.empty() ? "" : " (closed" + button + ")") : "closed" + button)
         << ".\n";
    // Cleared so that the next dialog does not start out as cancelled.
    closeBoxClicked_ = false;
}

// Returns true with a name in Windows-1252, or false on "-" or the end of input, leaving
// *chosenName as it was. chosenName may be null when only the answer matters.
bool TerminalUiDriver::AskFileName(const std::string& title, const std::string& proposedName,
                                   std::string* chosenName)
{
    out_ << "\n── " << ForTerminal(title) << " ──\n"
         << "Type a file name, or Ordner/Name for a subfolder.\n"
         << "Enter alone takes \"" << ForTerminal(proposedName) << "\", - cancels.\n";
    std::string line;
    for (;;) {
        out_ << "Name: " << std::flush;
        if (!ReadLine(&line) || line == "-") {
            out_ << "\"" << ForTerminal(title) << "\" cancelled: no file name given.\n";
            return false;
        }
        // The proposal is already Windows-1252 and must not be converted again. It passes the same
        // check as a typed name, so Enter on an unacceptable proposal asks once more.
        const std::string name = line.empty() ? proposedName : CHUtf8ToCp1252(line);
        if (IsTypedFileName(name)) {
            if (chosenName != nullptr)
                *chosenName = name;
            return true;
        }
        out_ << "That is no file name. Type a name, or - to cancel.\n";
    }
}

} // namespace KV
