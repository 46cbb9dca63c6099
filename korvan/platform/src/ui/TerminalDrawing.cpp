#include "ui/TerminalDrawing.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "kvplatform/Texts.h"

namespace kvplatform::ui {
namespace {

// A UTF-8 text as its characters, each one terminal cell wide (the characters of
// Windows-1252 and the frame's lines all are).
using Glyphs = std::vector<std::string>;

Glyphs Split(const std::string& utf8)
{
    Glyphs glyphs;
    for (char c : utf8) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 || glyphs.empty())
            glyphs.emplace_back();
        glyphs.back() += c;
    }
    return glyphs;
}

size_t Width(const std::string& utf8)
{
    return Split(utf8).size();
}

std::string Repeat(const char* glyph, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += glyph;
    return text;
}

// Each paragraph broken into lines of at most `width` cells, at blanks where it can;
// a word longer than a line is broken inside, never cut off.
std::vector<std::string> Wrap(const std::string& utf8, size_t width)
{
    std::vector<std::string> lines;
    std::istringstream paragraphs(utf8);
    for (std::string paragraph; std::getline(paragraphs, paragraph);) {
        std::string line;
        size_t lineWidth = 0;
        std::istringstream words(paragraph);
        for (std::string word; words >> word;) {
            Glyphs glyphs = Split(word);
            while (glyphs.size() > width) {
                if (lineWidth > 0)
                    lines.push_back(line);
                std::string piece;
                for (size_t i = 0; i < width; ++i)
                    piece += glyphs[i];
                lines.push_back(piece);
                glyphs.erase(glyphs.begin(), glyphs.begin() + std::ptrdiff_t(width));
                line.clear();
                lineWidth = 0;
            }
            std::string rest;
            for (const std::string& glyph : glyphs)
                rest += glyph;
            if (lineWidth > 0 && lineWidth + 1 + glyphs.size() > width) {
                lines.push_back(line);
                line.clear();
                lineWidth = 0;
            }
            if (glyphs.empty())
                continue;
            line += (lineWidth > 0 ? " " : "") + rest;
            lineWidth += (lineWidth > 0 ? 1 : 0) + glyphs.size();
        }
        lines.push_back(line);
    }
    return lines;
}

// A block of character cells, framed with a heading in its top line.
class Canvas {
public:
    Canvas(size_t columns, size_t rows) : cells_(rows, Glyphs(columns, " ")), columns_(columns) {}

    // Writes `utf8` from the cell on; what falls outside the block is left out.
    void Put(long row, long column, const std::string& utf8)
    {
        if (row < 0 || size_t(row) >= cells_.size())
            return;
        for (const std::string& glyph : Split(utf8)) {
            if (column >= 0 && size_t(column) < columns_)
                cells_[size_t(row)][size_t(column)] = glyph;
            ++column;
        }
    }

    // The heading must leave four cells of the top line free.
    std::string Framed(const std::string& heading) const
    {
        const size_t headingWidth = Width(heading);
        std::string out = "┌─ " + heading + " " + Repeat("─", columns_ - std::min(columns_, headingWidth + 3)) + "┐\n";
        for (const Glyphs& row : cells_) {
            out += "│";
            for (const std::string& glyph : row)
                out += glyph;
            out += "│\n";
        }
        return out + "└" + Repeat("─", columns_) + "┘\n";
    }

private:
    std::vector<Glyphs> cells_;
    size_t columns_;
};

long Cells(int16_t units, int unitsPerCell)
{
    return units <= 0 ? 0 : (long(units) + unitsPerCell / 2) / unitsPerCell;
}

std::string OneLine(std::string utf8)
{
    std::replace(utf8.begin(), utf8.end(), '\n', ' ');
    return utf8;
}

std::string ButtonLabel(const std::string& cp1252Text)
{
    return "[ " + OneLine(ForTerminal(cp1252Text)) + " ]";
}

// A closed popup: its selected entry and the mark that it opens.
std::string PopupLabel(const KV::DialogItemView& popup, long width)
{
    std::string entry;
    if (popup.selectedEntry >= 1 && size_t(popup.selectedEntry) <= popup.entries.size())
        entry = OneLine(ForTerminal(popup.entries[size_t(popup.selectedEntry) - 1]));
    const long room = std::max(0L, width - 6 - long(Width(entry)));
    return "[ " + entry + std::string(size_t(room), ' ') + " ▾ ]";
}

void DrawItem(Canvas& canvas, const KV::DialogItemView& item)
{
    const long column = Cells(item.x, kUnitsPerColumn), row = Cells(item.y, kUnitsPerRow);
    const long width = std::max(1L, Cells(item.width, kUnitsPerColumn));
    const long height = std::max(1L, Cells(item.height, kUnitsPerRow));
    switch (item.kind) {
    case KV::kItemPopup: canvas.Put(row, column, PopupLabel(item, width)); break;
    case KV::kItemSeparator: canvas.Put(row, column, Repeat("─", size_t(width))); break;
    case KV::kItemButton: {
        const std::string label = ButtonLabel(item.text);
        const long free = std::max(0L, width - long(Width(label)));
        canvas.Put(row + (height - 1) / 2, column + free / 2, label);
        break;
    }
    default: {
        std::istringstream lines(ForTerminal(item.text));
        long line = row;
        for (std::string text; std::getline(lines, text);)
            canvas.Put(line++, column, text);
    }
    }
}

// The kind as the mark a real alert shows for it, so that the heading reads in the
// alert's own language: the title beside a sign, not beside a word.
std::string AlertMark(int16_t kind)
{
    switch (kind) {
    case -1: return "(x)";
    case -2: return "(!)";
    case -3: return "(i)";
    default: return "";
    }
}

constexpr size_t kAlertTextWidth = 64;
constexpr size_t kAlertMinWidth = 30;

} // namespace

std::string DrawDialog(const KV::DialogView& dialog)
{
    const std::string title = OneLine(ForTerminal(dialog.title));
    const size_t columns = std::max(size_t(Cells(dialog.width, kUnitsPerColumn)), Width(title) + 4);
    const size_t rows = std::max(1L, Cells(dialog.height, kUnitsPerRow));
    Canvas canvas(columns, rows);
    for (const KV::DialogItemView& item : dialog.items)
        DrawItem(canvas, item);
    return canvas.Framed(title);
}

std::string DrawAlert(const KV::AlertView& alert)
{
    std::string heading = AlertMark(alert.kind);
    if (alert.title)
        heading += (heading.empty() ? "" : " ") + OneLine(ForTerminal(*alert.title));

    std::vector<std::string> lines;
    for (const std::optional<std::string>& text : {alert.largeText, alert.smallText}) {
        if (!text)
            continue;
        if (!lines.empty())
            lines.emplace_back();
        for (const std::string& line : Wrap(ForTerminal(*text), kAlertTextWidth))
            lines.push_back(line);
    }
    std::string buttons;
    for (size_t i = 0; i < alert.buttons.size(); ++i) {
        const std::string number = alert.buttons.size() > 1 ? std::to_string(i + 1) + ": " : "";
        buttons += (i > 0 ? "  " : "") + ButtonLabel(number + alert.buttons[i]);
    }

    size_t width = std::max(kAlertMinWidth, std::max(Width(heading) + 2, Width(buttons)));
    for (const std::string& line : lines)
        width = std::max(width, Width(line));
    if (!buttons.empty()) {
        lines.emplace_back();
        lines.push_back(std::string(width - Width(buttons), ' ') + buttons);
    }
    // One blank cell on either side of the text.
    Canvas canvas(width + 2, lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        canvas.Put(long(i), 1, lines[i]);
    return canvas.Framed(heading);
}

} // namespace kvplatform::ui
