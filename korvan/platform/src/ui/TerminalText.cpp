/*
 * Makes texts fit to print on a terminal and measures how many character cells they fill.
 * ForTerminal takes Windows-1252, replaces what cannot be shown and converts the rest, while
 * Utf8ForTerminal filters text that is already UTF-8. Utf8ForTerminal and TerminalWidth both walk
 * their input with Decode, so malformed bytes are stepped over in the same way; PadToWidth builds
 * on TerminalWidth.
 */
#include "kvplatform/TerminalText.h"

#include "kvplatform/Texts.h"

namespace KV {
namespace {

// The code point of the UTF-8 sequence at `at`, and how many bytes it takes; a byte
// that begins no well-formed sequence is taken alone, as code point 0xFFFD.
std::pair<char32_t, size_t> Decode(const std::string& utf8, size_t at)
{
    const auto lead = static_cast<unsigned char>(utf8[at]);
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + length > utf8.size())
        return {0xFFFD, 1};
    // Keeps only the payload bits of the lead byte. For "ä" (C3 A4) the mask is 0x1F: C3 gives 3,
    // and 3 << 6 | 0x24 is 0xE4.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(utf8[at + i]);
        if ((next & 0xC0) != 0x80)
            return {0xFFFD, 1};
        code = (code << 6) | (next & 0x3F);
    }
    static const char32_t kLowest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, values past the Unicode range and surrogates. C0 80 decodes to 0,
    // below the 0x80 that two bytes must reach.
    if (code < kLowest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {0xFFFD, 1};
    return {code, length};
}

bool InRanges(char32_t code, std::initializer_list<std::pair<char32_t, char32_t>> ranges)
{
    for (const auto& [first, last] : ranges)
        if (code >= first && code <= last)
            return true;
    return false;
}

// Combining and zero-width characters take no cell, East Asian wide ones and emoji two, the rest
// one.
size_t CellsOf(char32_t code)
{
    if (InRanges(code, {{0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
                        {0x200B, 0x200F}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}}))
        return 0;
    if (InRanges(code, {{0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
                        {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF60},
                        {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD}}))
        return 2;
    return 1;
}

} // namespace

std::string ForTerminal(const std::string& cp1252)
{
    std::string safe;
    for (size_t i = 0; i < cp1252.size(); ++i) {
        const auto byte = static_cast<unsigned char>(cp1252[i]);
        // CR LF shrinks to LF; a lone CR falls through and becomes "?".
        if (byte == '\r' && i + 1 < cp1252.size() && cp1252[i + 1] == '\n')
            continue;
        const bool control = (byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F;
        const bool undefined = byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
        safe += byte == '\t' ? ' ' : control || undefined ? '?' : char(byte);
    }
    return CHCp1252ToUtf8(safe);
}

std::string Utf8ForTerminal(const std::string& utf8)
{
    std::string safe;
    for (size_t at = 0; at < utf8.size();) {
        const auto [code, length] = Decode(utf8, at);
        // Unlike in ForTerminal, line breaks and tabs become "?" here too. Each malformed byte
        // yields one "?".
        const bool control = code < 0x20 || (code >= 0x7F && code < 0xA0) || code == 0xFFFD;
        safe += control ? std::string("?") : utf8.substr(at, length);
        at += length;
    }
    return safe;
}

size_t TerminalWidth(const std::string& utf8)
{
    size_t cells = 0;
    for (size_t at = 0; at < utf8.size();) {
        const auto [code, length] = Decode(utf8, at);
        cells += CellsOf(code);
        at += length;
    }
    return cells;
}

// Pads by cells, not bytes; a text already too wide comes back uncut.
std::string PadToWidth(const std::string& utf8, size_t width)
{
    const size_t cells = TerminalWidth(utf8);
    return cells >= width ? utf8 : utf8 + std::string(width - cells, ' ');
}

} // namespace KV
