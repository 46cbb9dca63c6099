// The Windows-1252 code page: its letters' case partners and its mapping to Unicode,
// plus the UTF-8 coding the conversions share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kvplatform::text {

// The lower-case partner of a letter (ASCII and the Windows-1252 letters with accents
// and umlauts); every other byte unchanged.
uint8_t FoldCase(uint8_t c);

// The Unicode character of a byte. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of the same number, so
// that every byte survives a round trip.
char32_t Cp1252ToUnicode(uint8_t c);
// The byte of a Unicode character, or -1 when the code page lacks it.
int UnicodeToCp1252(char32_t c);

constexpr char32_t kReplacementCharacter = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c);
// The character at `pos`, which moves past it. A malformed sequence gives
// kReplacementCharacter and moves one byte.
char32_t DecodeUtf8(const std::string& text, size_t& pos);

} // namespace kvplatform::text
