#include "kvplatform/UniString.h"

#include <algorithm>

#include "kvplatform/Texts.h"
#include "text/Cp1252.h"

namespace QB {
namespace {

using namespace kvplatform::text;

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

void AppendUtf16(std::u16string& out, char32_t c)
{
    if (c < 0x10000) {
        out += char16_t(c);
    } else {
        c -= 0x10000;
        out += char16_t(0xD800 + (c >> 10));
        out += char16_t(0xDC00 + (c & 0x3FF));
    }
}

// The character at `pos` of [pos, end), which moves past it; a lone surrogate gives
// kReplacementCharacter.
char32_t DecodeUtf16(const std::u16string& text, size_t& pos, size_t end)
{
    const char16_t unit = text[pos++];
    if (IsHighSurrogate(unit) && pos < end && IsLowSurrogate(text[pos]))
        return 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[pos++]) - 0xDC00);
    if (IsHighSurrogate(unit) || IsLowSurrogate(unit))
        return kReplacementCharacter;
    return unit;
}

} // namespace

UniString UniString::FromCp1252(const std::string& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char c : text)
        out += char16_t(Cp1252ToUnicode(static_cast<uint8_t>(c)));  // all within the BMP
    return UniString(std::move(out));
}

UniString UniString::FromUtf8(const std::string& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();)
        AppendUtf16(out, DecodeUtf8(text, pos));
    return UniString(std::move(out));
}

// Every code page gives Windows-1252 text; the error mode is not needed, as a
// character the code page lacks always becomes '?'.
std::string UniString::ToCStr(int32_t from, int32_t count, int32_t, int32_t) const
{
    const size_t size = text_.size();
    const size_t begin = from > 0 ? std::min(size_t(from), size) : 0;
    const size_t end = count < 0 ? size : std::min(size, begin + size_t(count));
    std::string out;
    out.reserve(end - begin);
    for (size_t pos = begin; pos < end;) {
        const int byte = UnicodeToCp1252(DecodeUtf16(text_, pos, end));
        out += byte >= 0 ? char(byte) : '?';
    }
    return out;
}

std::string UniString::ToUtf8() const
{
    std::string out;
    out.reserve(text_.size());
    for (size_t pos = 0; pos < text_.size();)
        AppendUtf8(out, DecodeUtf16(text_, pos, text_.size()));
    return out;
}

} // namespace QB
