// Text functions. Texts are 8-bit Windows-1252, ended by a zero byte.
//
// Case mode 0 ignores letter case, for ASCII and for the Windows-1252 letters with
// umlauts and accents ("Ä" equals "ä"); case mode 1 compares exactly. Lengths of -1
// mean "up to the zero byte".
#pragma once

#include <cstdint>

constexpr int kCHIgnoreCase = 0;
constexpr int kCHExact = 1;

// Copies `src` with its zero byte to `dst`; no limit. Returns dst.
char* CHCopyC(const char* src, char* dst);

// Copies at most `dstSize - 1` bytes of `src` and always ends `dst` with a zero byte
// (dstSize > 0). Returns the number of bytes copied, without the zero.
int32_t CHCopyBounded(const char* src, char* dst, int32_t dstSize);

// 0 when equal; otherwise negative or positive like strcmp of the folded texts.
int32_t CHCompareTexts(const char* a, int32_t lenA, const char* b, int32_t lenB, int32_t caseMode,
                       int32_t charCode);
int32_t CHCompareASCII(const char* a, const char* b, int32_t caseMode);

// First occurrence of `pattern` in the first `textLen` bytes of `text` (-1: the whole
// text), or null. Linear in the text's length.
const char* CHSearchSubstring(const char* pattern, const char* text, int32_t textLen,
                              int32_t caseMode, int32_t charCode);
inline char* CHSearchSubstring(const char* pattern, char* text, int32_t textLen, int32_t caseMode,
                               int32_t charCode)
{
    return const_cast<char*>(CHSearchSubstring(pattern, static_cast<const char*>(text), textLen,
                                               caseMode, charCode));
}

#include <string>

// The text with every letter in the lower-case form that case mode 0 compares.
std::string CHFoldCase(const std::string& text);

// Windows-1252 <-> UTF-8, for what the host shows and the files it names.
std::string CHCp1252ToUtf8(const std::string& text);
std::string CHUtf8ToCp1252(const std::string& text);  // unmappable characters become '?'
