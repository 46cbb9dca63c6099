#include "kvhost/part/FileNames.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "kvhost/text/Cp1252.h"

namespace kvhost {

namespace {

// A Windows-1252 byte that stands for a control character: C0, DEL, and the five bytes
// the code page leaves undefined, which stand for the C1 controls of the same number.
bool IsControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

// The number of bytes of the UTF-8 character at `at` (at < text.size()), or 0 when
// the bytes there are none: a stray or missing continuation byte, an overlong form,
// a surrogate, beyond U+10FFFF.
size_t Utf8Length(const std::string& text, size_t at)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || text.size() - at < length)
        return 0;
    uint32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (next & 0x3F);
    }
    static const std::array<uint32_t, 5> kLeast = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
        return 0;
    return length;
}

// The part before the first dot, without the blanks before that dot: what Windows
// compares with its device names.
std::string DeviceStem(const std::string& cp1252)
{
    std::string stem = cp1252.substr(0, cp1252.find('.'));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    for (char& c : stem)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return stem;
}

bool IsDeviceName(const std::string& cp1252)
{
    const std::string stem = DeviceStem(cp1252);
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" || stem == "CONOUT$")
        return true;
    if (stem.size() != 4 || (stem.compare(0, 3, "COM") != 0 && stem.compare(0, 3, "LPT") != 0))
        return false;
    const unsigned char digit = static_cast<unsigned char>(stem[3]);
    // Windows-1252's superscript one, two and three count as digits too.
    return (digit >= '0' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
}

} // namespace

NameFault LibraryNameFault(const std::string& utf8, std::string* cp1252)
{
    for (size_t at = 0; at < utf8.size();) {
        const size_t length = Utf8Length(utf8, at);
        if (length == 0)
            return NameFault::NotUtf8;
        at += length;
    }
    std::string converted;
    if (!ToCp1252(utf8, &converted))
        return NameFault::NotCp1252;
    for (const char c : converted)
        if (IsControl(static_cast<unsigned char>(c)))
            return NameFault::ControlCharacter;
    *cp1252 = std::move(converted);
    return NameFault::None;
}

NameFault WindowsNameFault(const std::string& cp1252)
{
    for (const char c : cp1252) {
        if (IsControl(static_cast<unsigned char>(c)))
            return NameFault::ControlCharacter;
        if (std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos)
            return NameFault::ReservedCharacter;
    }
    if (!cp1252.empty() && (cp1252.back() == '.' || cp1252.back() == ' '))
        return NameFault::TrailingDotOrBlank;
    if (IsDeviceName(cp1252))
        return NameFault::DeviceName;
    return NameFault::None;
}

std::string NameFaultText(NameFault fault)
{
    switch (fault) {
    case NameFault::None: break;
    case NameFault::NotUtf8: return "is not valid UTF-8";
    case NameFault::NotCp1252: return "holds characters that Windows-1252 cannot hold";
    case NameFault::ControlCharacter:
    case NameFault::ReservedCharacter: return "holds a character a file name cannot have";
    case NameFault::TrailingDotOrBlank: return "ends in a dot or a blank";
    case NameFault::DeviceName: return "is a device name of Windows";
    }
    return std::string();
}

std::string PrintableName(const std::string& utf8)
{
    std::string shown;
    for (size_t at = 0; at < utf8.size();) {
        const size_t length = Utf8Length(utf8, at);
        const unsigned char lead = static_cast<unsigned char>(utf8[at]);
        const bool c0 = length == 1 && (lead < 0x20 || lead == 0x7F);
        const bool c1 = length == 2 && lead == 0xC2 && static_cast<unsigned char>(utf8[at + 1]) < 0xA0;
        if (length == 0 || c0 || c1) {
            // Each byte of the character on its own, so that a C1 control shows both.
            for (size_t i = 0; i < (c1 ? 2u : 1u); ++i) {
                char escaped[5];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(utf8[at + i]));
                shown += escaped;
            }
            at += c1 ? 2 : 1;
        } else {
            shown.append(utf8, at, length);
            at += length;
        }
    }
    return shown;
}

} // namespace kvhost
