// Copying, comparing and searching 8-bit Windows-1252 texts.
#include "kvplatform/Texts.h"

#include <array>
#include <cstring>
#include <memory>

#include "text/Cp1252.h"

namespace {

using kvplatform::text::FoldCase;

// Length -1 (or any negative one) means "up to the zero byte"; no text is empty.
size_t TextLength(const char* text, int32_t length)
{
    if (text == nullptr)
        return 0;
    return length >= 0 ? size_t(length) : std::strlen(text);
}

// What each byte compares as in a case mode: itself, or without regard to case its
// lower-case partner. A table, since searches look up every byte of long texts.
const uint8_t* ComparedBytes(int32_t caseMode)
{
    static const auto tables = [] {
        std::array<std::array<uint8_t, 256>, 2> table{};
        for (int c = 0; c < 256; ++c) {
            table[0][size_t(c)] = uint8_t(c);
            table[1][size_t(c)] = FoldCase(uint8_t(c));
        }
        return table;
    }();
    return tables[caseMode == kCHIgnoreCase ? 1 : 0].data();
}

uint8_t Compared(const uint8_t* compared, char c)
{
    return compared[static_cast<uint8_t>(c)];
}

} // namespace

char* CHCopyC(const char* src, char* dst)
{
    return std::strcpy(dst, src);
}

int32_t CHCopyBounded(const char* src, char* dst, int32_t dstSize)
{
    if (dst == nullptr || dstSize <= 0)
        return 0;
    // Never reads past the zero byte or past dstSize - 1 bytes of the source.
    const size_t copied = src != nullptr ? strnlen(src, size_t(dstSize - 1)) : 0;
    if (copied > 0)
        std::memmove(dst, src, copied);
    dst[copied] = '\0';
    return int32_t(copied);
}

int32_t CHCompareTexts(const char* a, int32_t lenA, const char* b, int32_t lenB, int32_t caseMode,
                       int32_t)
{
    const size_t sizeA = TextLength(a, lenA);
    const size_t sizeB = TextLength(b, lenB);
    const size_t common = sizeA < sizeB ? sizeA : sizeB;
    const uint8_t* compared = ComparedBytes(caseMode);
    for (size_t i = 0; i < common; ++i) {
        const int diff = int(Compared(compared, a[i])) - int(Compared(compared, b[i]));
        if (diff != 0)
            return diff;
    }
    return sizeA == sizeB ? 0 : (sizeA < sizeB ? -1 : 1);
}

int32_t CHCompareASCII(const char* a, const char* b, int32_t caseMode)
{
    return CHCompareTexts(a, -1, b, -1, caseMode, 0);
}

// Knuth-Morris-Pratt over the compared bytes: each text byte is looked at a bounded
// number of times, whatever the pattern.
const char* CHSearchSubstring(const char* pattern, const char* text, int32_t textLen,
                              int32_t caseMode, int32_t)
{
    if (text == nullptr)
        return nullptr;
    const size_t patternSize = TextLength(pattern, -1);
    if (patternSize == 0)
        return text;
    const size_t textSize = TextLength(text, textLen);
    if (patternSize > textSize)
        return nullptr;
    const uint8_t* compared = ComparedBytes(caseMode);

    const std::unique_ptr<uint8_t[]> folded(new uint8_t[patternSize]);
    for (size_t i = 0; i < patternSize; ++i)
        folded[i] = Compared(compared, pattern[i]);
    // border[i]: length of the longest proper border of folded[0..i]. Both tables are
    // filled here, so they start unfilled: patterns can be whole section texts.
    const std::unique_ptr<size_t[]> border(new size_t[patternSize]);
    border[0] = 0;
    for (size_t i = 1, k = 0; i < patternSize; ++i) {
        while (k > 0 && folded[i] != folded[k])
            k = border[k - 1];
        if (folded[i] == folded[k])
            ++k;
        border[i] = k;
    }

    for (size_t i = 0, matched = 0; i < textSize; ++i) {
        const uint8_t c = Compared(compared, text[i]);
        while (matched > 0 && c != folded[matched])
            matched = border[matched - 1];
        if (c == folded[matched])
            ++matched;
        if (matched == patternSize)
            return text + i + 1 - patternSize;
    }
    return nullptr;
}

std::string CHCp1252ToUtf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        kvplatform::text::AppendUtf8(out, kvplatform::text::Cp1252ToUnicode(static_cast<uint8_t>(c)));
    return out;
}

std::string CHUtf8ToCp1252(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        const int byte = kvplatform::text::UnicodeToCp1252(kvplatform::text::DecodeUtf8(text, pos));
        out += byte >= 0 ? char(byte) : '?';
    }
    return out;
}

std::string CHFoldCase(const std::string& text)
{
    std::string folded(text);
    for (char& c : folded)
        c = static_cast<char>(FoldCase(static_cast<uint8_t>(c)));
    return folded;
}
