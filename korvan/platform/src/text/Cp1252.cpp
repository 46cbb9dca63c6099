/*
 * Folds case within the code page, maps its bytes to Unicode and back through one table read in
 * both directions, and codes and decodes UTF-8. Conversions meet at char32_t: a decoder of one
 * coding feeds the encoder of the other. Nothing here keeps state; the position DecodeUtf8 works
 * on belongs to the caller, and every path moves it on, so a loop up to the text's end finishes.
 */
#include "text/Cp1252.h"

namespace kvplatform::text {
namespace {

// 0x80 to 0x9F; the undefined bytes map to themselves.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

} // namespace

uint8_t FoldCase(uint8_t c)
{
    if (c >= 'A' && c <= 'Z')
        return uint8_t(c + 0x20);
    // 0xD7 is the multiplication sign and has no partner; 0xDF (ß) lies outside the range and
    // stays as it is. Ä, 0xC4, becomes 0xE4.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return uint8_t(c + 0x20);
    switch (c) {
    case 0x8A: return 0x9A;  // Š
    case 0x8C: return 0x9C;  // Œ
    case 0x8E: return 0x9E;  // Ž
    case 0x9F: return 0xFF;  // Ÿ
    default: return c;
    }
}

char32_t Cp1252ToUnicode(uint8_t c)
{
    return c >= 0x80 && c <= 0x9F ? char32_t(kHighControls[c - 0x80]) : char32_t(c);
}

int UnicodeToCp1252(char32_t c)
{
    // 0x80 to 0x9F must go through the table instead: U+0080 gives -1, since byte 0x80 is the euro
    // sign, while U+0081 gives 0x81.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == c)
            return 0x80 + i;
    return -1;
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

char32_t DecodeUtf8(const std::string& text, size_t& pos)
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    // Sequence length, payload bits of the lead byte, and the smallest character a
    // sequence of that length may carry (anything below is an overlong form).
    size_t length = 4;
    char32_t c = lead & 0x07;
    char32_t smallest = 0x10000;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        c = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        c = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) != 0xF0) {
        ++pos;
        return kReplacementCharacter;
    }
    // Checked before the loop, so that text[pos + i] stays inside the text.
    if (text.size() - pos < length) {
        ++pos;
        return kReplacementCharacter;
    }
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if (!IsContinuation(next)) {
            // Only the lead byte is skipped, so the byte that broke the sequence is read again:
            // 0xC3 followed by 'A' gives the replacement character, then 'A'.
            ++pos;
            return kReplacementCharacter;
        }
        c = (c << 6) | (next & 0x3F);
    }
    if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return kReplacementCharacter;
    }
    pos += length;
    return c;
}

} // namespace kvplatform::text
