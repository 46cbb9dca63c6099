// Alerts and dialogs on a text terminal.
#include <algorithm>
#include <istream>
#include <ostream>

#include "dg/DialogResource.h"
#include "kvplatform/Texts.h"
#include "kvplatform/UiDriver.h"
#include "ui/Choices.h"

namespace KV {
namespace {

using namespace kvplatform::dg;
using namespace kvplatform::ui;

// UTF-8 for the terminal. Control bytes other than line breaks and tabs, and the bytes
// Windows-1252 leaves undefined, become '?', so no text can steer the terminal.
std::string ForTerminal(const std::string& cp1252)
{
    std::string safe;
    for (size_t i = 0; i < cp1252.size(); ++i) {
        const auto byte = static_cast<unsigned char>(cp1252[i]);
        if (byte == '\r' && i + 1 < cp1252.size() && cp1252[i + 1] == '\n')
            continue;
        const bool control = (byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F;
        const bool undefined = byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
        safe += control || undefined ? '?' : char(byte);
    }
    return CHCp1252ToUtf8(safe);
}

const char* AlertKind(int16_t kind)
{
    switch (kind) {
    case -1: return "Error";
    case -2: return "Warning";
    case -3: return "Note";
    default: return "Message";
    }
}

void DrawPopup(std::ostream& out, const DialogItemView& popup)
{
    if (popup.entries.empty())
        out << "    (no entries)\n";
    for (size_t i = 0; i < popup.entries.size(); ++i)
        out << (int(i) + 1 == popup.selectedEntry ? "  * " : "    ") << i + 1 << "  "
            << ForTerminal(popup.entries[i]) << "\n";
}

// Items top to bottom; items on the same row (buttons, mostly) left to right on one line.
void DrawDialog(std::ostream& out, const DialogView& dialog)
{
    std::vector<const DialogItemView*> items;
    for (const DialogItemView& item : dialog.items)
        items.push_back(&item);
    std::stable_sort(items.begin(), items.end(), [](const DialogItemView* a, const DialogItemView* b) {
        return a->y != b->y ? a->y < b->y : a->x < b->x;
    });
    out << "\n=== " << ForTerminal(dialog.title) << " ===\n";
    std::string buttonRow;
    for (size_t i = 0; i < items.size(); ++i) {
        const DialogItemView& item = *items[i];
        switch (item.kind) {
        case kItemStaticText: out << ForTerminal(item.text) << "\n"; break;
        case kItemPopup: DrawPopup(out, item); break;
        case kItemSeparator: out << std::string(40, '-') << "\n"; break;
        case kItemButton:
            buttonRow += "  [b" + std::to_string(item.number) + "] " + ForTerminal(item.text);
            break;
        default: break;
        }
        const bool rowEnds = i + 1 == items.size() || items[i + 1]->y != item.y;
        if (rowEnds && !buttonRow.empty()) {
            out << buttonRow << "\n";
            buttonRow.clear();
        }
    }
}

std::optional<DialogAction> DialogChoice(const DialogView& dialog, const std::string& line)
{
    if (line == "x" || line == "-" || line == "cancel")
        return DialogAction{DialogAction::Click, -1, 0};
    if (const std::optional<int16_t> entry = ParseNumber(line)) {
        const DialogItemView* popup = FirstPopup(dialog);
        if (popup == nullptr || *entry < 1 || size_t(*entry) > popup->entries.size())
            return std::nullopt;
        return DialogAction{DialogAction::Select, popup->number, *entry};
    }
    if (line.size() > 1 && (line[0] == 'b' || line[0] == 'B'))
        if (const std::optional<int16_t> number = ParseNumber(line.substr(1))) {
            const DialogItemView* item = FindItem(dialog, *number);
            if (item == nullptr || item->kind != kItemButton)
                return std::nullopt;
            return DialogAction{DialogAction::Click, item->number, 0};
        }
    if (const DialogItemView* button = FindButton(dialog, CHUtf8ToCp1252(line), true))
        return DialogAction{DialogAction::Click, button->number, 0};
    return std::nullopt;
}

} // namespace

bool TerminalUiDriver::ReadLine(std::string* line)
{
    std::string raw;
    if (!std::getline(in_, raw)) {
        out_ << "\n";
        return false;
    }
    *line = Trim(raw);
    return true;
}

int16_t TerminalUiDriver::ShowAlert(const AlertView& alert)
{
    out_ << "\n[" << AlertKind(alert.kind) << "]";
    if (alert.title)
        out_ << " " << ForTerminal(*alert.title);
    out_ << "\n";
    for (const std::optional<std::string>& text : {alert.largeText, alert.smallText})
        if (text)
            out_ << ForTerminal(*text) << "\n";
    for (size_t i = 0; i < alert.buttons.size(); ++i)
        out_ << "  " << i + 1 << ") " << ForTerminal(alert.buttons[i]) << "\n";

    const auto count = int16_t(alert.buttons.size());
    std::string line;
    for (;;) {
        out_ << (count > 1 ? "Choose a button (1-" + std::to_string(count) + "): "
                           : std::string("Press Enter to continue: "))
             << std::flush;
        if (!ReadLine(&line))
            return 1;
        if (count <= 1 && (line.empty() || line == "1"))
            return 1;
        const std::optional<int16_t> chosen = ParseNumber(line);
        if (chosen && *chosen >= 1 && *chosen <= count)
            return *chosen;
        if (count <= 1)
            out_ << "Please press Enter.\n";
        else
            out_ << "Please type a number from 1 to " << count << ".\n";
    }
}

DialogAction TerminalUiDriver::NextDialogAction(const DialogView& dialog)
{
    DrawDialog(out_, dialog);
    const char* const help = "Type an entry's number to choose it, b<N> or a button's text to press it, x to cancel.";
    out_ << help << "\n";
    std::string line;
    for (;;) {
        out_ << "> " << std::flush;
        if (!ReadLine(&line))
            return DialogAction{DialogAction::Click, -1, 0};
        if (const std::optional<DialogAction> action = DialogChoice(dialog, line))
            return *action;
        out_ << "No such choice. " << help << "\n";
    }
}

// The dialog's last state was drawn before the last answer; nothing more to show.
void TerminalUiDriver::DialogClosed(const DialogView&, int16_t) {}

bool TerminalUiDriver::AskFileName(const std::string& title, const std::string& proposedName,
                                   std::string* chosenName)
{
    out_ << "\n" << ForTerminal(title) << "\n";
    std::string line;
    for (;;) {
        out_ << "File name [" << ForTerminal(proposedName) << "] (Enter keeps it, - cancels): " << std::flush;
        if (!ReadLine(&line) || line == "-")
            return false;
        const std::string name = line.empty() ? proposedName : CHUtf8ToCp1252(line);
        if (IsTypedFileName(name)) {
            if (chosenName != nullptr)
                *chosenName = name;
            return true;
        }
        out_ << "Please type a file name (letters, no control characters).\n";
    }
}

} // namespace KV
