// Copying, comparing and searching 8-bit Windows-1252 texts.
#include "kvplatform/Texts.h"

#include <cstring>
#include <vector>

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

uint8_t Comparable(char c, int32_t caseMode)
{
    const auto byte = static_cast<uint8_t>(c);
    return caseMode == kCHIgnoreCase ? FoldCase(byte) : byte;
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
    int32_t copied = 0;
    if (src != nullptr)
        while (copied < dstSize - 1 && src[copied] != '\0') {
            dst[copied] = src[copied];
            ++copied;
        }
    dst[copied] = '\0';
    return copied;
}

int32_t CHCompareTexts(const char* a, int32_t lenA, const char* b, int32_t lenB, int32_t caseMode,
                       int32_t)
{
    const size_t sizeA = TextLength(a, lenA);
    const size_t sizeB = TextLength(b, lenB);
    const size_t common = sizeA < sizeB ? sizeA : sizeB;
    for (size_t i = 0; i < common; ++i) {
        const int diff = int(Comparable(a[i], caseMode)) - int(Comparable(b[i], caseMode));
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

    std::vector<uint8_t> folded(patternSize);
    for (size_t i = 0; i < patternSize; ++i)
        folded[i] = Comparable(pattern[i], caseMode);
    // border[i]: length of the longest proper border of folded[0..i].
    std::vector<size_t> border(patternSize, 0);
    for (size_t i = 1, k = 0; i < patternSize; ++i) {
        while (k > 0 && folded[i] != folded[k])
            k = border[k - 1];
        if (folded[i] == folded[k])
            ++k;
        border[i] = k;
    }

    for (size_t i = 0, matched = 0; i < textSize; ++i) {
        const uint8_t c = Comparable(text[i], caseMode);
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
