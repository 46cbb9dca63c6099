// The scripted driver's events as readable UTF-8 text: one block per event, texts in
// double quotes with line breaks and other control characters written as escapes, so
// that every byte shown can be seen.
#include <cstdio>
#include <sstream>

#include "kvplatform/Texts.h"
#include "kvplatform/UiDriver.h"

namespace KV {
namespace {

// Converts first and escapes afterwards, byte by byte. Bytes from 0x80 up pass unchanged, so the
// multi-byte characters stay whole.
std::string Quote(const std::string& cp1252)
{
    std::string out = "\"";
    for (char c : CHCp1252ToUtf8(cp1252)) {
        // Unsigned for the range test below: where char is signed, the bytes of "ä" would be
        // negative and be escaped as control characters.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '"': out += "\\\""; break;
        // Doubled so that a backslash followed by n in the text differs from a real line break,
        // written as \n.
        case '\\': out += "\\\\"; break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                // An escape such as \x1F takes four characters and the ending zero, which fits in
                // eight.
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\x%02X", byte);
                out += escape;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

// The missing text is written without quotes, so it differs from an empty one, shown as "", and
// from a text that reads (none).
std::string Quote(const std::optional<std::string>& text) { return text ? Quote(*text) : "(none)"; }

// WriteAlert prints the number beside the word, so kinds that fall under "other" can still be told
// apart.
const char* AlertKind(int16_t kind)
{
    switch (kind) {
    case -1: return "error";
    case -2: return "warning";
    case -3: return "note";
    default: return "other";
    }
}

void WriteAlert(std::ostream& out, const UiEvent& event)
{
    const AlertView& alert = event.alert;
    out << "alert " << AlertKind(alert.kind) << " (" << alert.kind << ")\n"
        << "  title: " << Quote(alert.title) << "\n"
        << "  large text: " << Quote(alert.largeText) << "\n"
        << "  small text: " << Quote(alert.smallText) << "\n"
        << "  buttons:";
    // Numbered from 1, giving for example: buttons: 1 "OK", 2 "Abbrechen".
    for (size_t i = 0; i < alert.buttons.size(); ++i)
        out << (i > 0 ? "," : "") << " " << i + 1 << " " << Quote(alert.buttons[i]);
    out << (alert.buttons.empty() ? " (none)\n" : "\n") << "  answer: button " << event.result << "\n";
}

// Writes one line per item; a kind without a case of its own appears as its number, without its
// text.
void WriteItem(std::ostream& out, const DialogItemView& item)
{
    out << "  item " << item.number << " ";
    switch (item.kind) {
    case kItemButton: out << "button " << Quote(item.text); break;
    case kItemStaticText: out << "text " << Quote(item.text); break;
    case kItemSeparator: out << "separator"; break;
    case kItemPopup:
        out << "popup:";
        // selectedEntry counts from 1 while i counts from 0. A value outside the list, such as 0,
        // marks no entry.
        for (size_t i = 0; i < item.entries.size(); ++i)
            out << (i > 0 ? "," : "") << " " << i + 1 << " " << Quote(item.entries[i])
                << (int(i) + 1 == item.selectedEntry ? " [selected]" : "");
        if (item.entries.empty())
            out << " (no entries)";
        break;
    default: out << "kind " << item.kind;
    }
    out << "\n";
}

void WriteDialog(std::ostream& out, const UiEvent& event)
{
    const DialogView& dialog = event.dialog;
    out << "dialog " << dialog.resourceId << " " << Quote(dialog.title) << " (" << dialog.width << " x "
        << dialog.height << ")\n";
    for (const DialogItemView& item : dialog.items)
        WriteItem(out, item);
    // The actions come in the order they are stored, ahead of the result. Item -1 means cancel
    // only for a click, which is why selections are sorted out first.
    for (const DialogAction& action : event.actions) {
        if (action.kind == DialogAction::Select)
            out << "  action: select item " << action.item << " entry " << action.entry << "\n";
        else if (action.item == -1)
            out << "  action: cancel\n";
        else
            out << "  action: click item " << action.item << "\n";
    }
    out << "  result: " << event.result << "\n";
}

// Only a result of 1 means that a name was given; with any other value chosenName is ignored.
void WriteFileName(std::ostream& out, const UiEvent& event)
{
    out << "file name " << Quote(event.title) << "\n"
        << "  proposed: " << Quote(event.proposedName) << "\n"
        << "  answer: " << (event.result == 1 ? Quote(event.chosenName) : "cancel") << "\n";
}

} // namespace

// Builds the text anew from events_ on each call and changes nothing.
std::string ScriptedUiDriver::Transcript() const
{
    std::ostringstream out;
    for (const UiEvent& event : events_) {
        switch (event.kind) {
        case UiEvent::Alert: WriteAlert(out, event); break;
        case UiEvent::Dialog: WriteDialog(out, event); break;
        case UiEvent::FileName: WriteFileName(out, event); break;
        // The note is converted but not quoted, so its control characters are not escaped.
        case UiEvent::Unanswered: out << "unanswered: " << CHCp1252ToUtf8(event.note) << "\n"; break;
        }
    }
    return out.str();
}

} // namespace KV
