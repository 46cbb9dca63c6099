#include "part/SourceText.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "kvhost/text/Cp1252.h"
#include "kvplatform/Texts.h"
#include "part/Bytes.h"

namespace kvhost::part {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// Windows-1252 has no characters for these; they are printed as escapes so that no
// invisible control character lands in the text.
bool IsUndefinedCp1252(unsigned char c) { return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D; }

bool ReadQuoted(const std::string& line, size_t* at, std::string* value, std::string* fault)
{
    // Characters are gathered and converted as a run, since one UTF-8 character can take several
    // bytes and cannot be converted byte by byte.
    std::string utf8Run;
    auto flush = [&]() {
        std::string converted;
        if (!ToCp1252(utf8Run, &converted)) {
            *fault = "the text holds characters that Windows-1252 cannot hold";
            return false;
        }
        *value += converted;
        utf8Run.clear();
        return true;
    };
    size_t i = *at + 1;
    while (i < line.size() && line[i] != '"') {
        if (line[i] != '\\') {
            utf8Run += line[i++];
            continue;
        }
        if (i + 1 >= line.size())
            break;
        const char e = line[i + 1];
        i += 2;
        switch (e) {
        case '"': utf8Run += '"'; break;
        case '\\': utf8Run += '\\'; break;
        case 'n': utf8Run += '\n'; break;
        case 'r': utf8Run += '\r'; break;
        case 't': utf8Run += '\t'; break;
        case 'x': {
            // A position past the end of the line counts as a bad digit, so a cut-off escape such
            // as \x4 fails without reading beyond the text.
            const int hi = i < line.size() ? HexDigitValue(line[i]) : -1;
            const int lo = i + 1 < line.size() ? HexDigitValue(line[i + 1]) : -1;
            if (hi < 0 || lo < 0) {
                *fault = "\\x needs two hex digits";
                return false;
            }
            // The run before the escape goes out first to keep the order, and the byte itself
            // bypasses the conversion: a\x81b gives 'a', the byte 0x81, 'b'.
            if (!flush())
                return false;
            *value += char(hi * 16 + lo);
            i += 2;
            break;
        }
        default:
            *fault = std::string("unknown escape \\") + e;
            return false;
        }
    }
    if (i >= line.size()) {
        *fault = "the quoted text has no closing '\"'";
        return false;
    }
    *at = i + 1;
    // Converts what followed the last \x escape, or the whole text when there was none.
    return flush();
}

} // namespace

std::string ToUtf8(const std::string& cp1252) { return CHCp1252ToUtf8(cp1252); }

bool Tokenize(const std::string& line, std::vector<Token>* tokens, std::string* fault)
{
    tokens->clear();
    size_t i = 0;
    for (;;) {
        while (i < line.size() && IsSpace(line[i]))
            ++i;
        // A '#' starts a comment only where a word would begin, so a#b is one word. An empty line
        // succeeds with no tokens.
        if (i >= line.size() || line[i] == '#')
            return true;
        Token token;
        if (line[i] == '"') {
            token.quoted = true;
            if (!ReadQuoted(line, &i, &token.text, fault))
                return false;
            // White space or the end of the line has to follow a quoted text: "a"b is refused, and
            // so is "a"#.
            if (i < line.size() && !IsSpace(line[i])) {
                *fault = "a quoted text runs into the next word";
                return false;
            }
        } else {
            const size_t start = i;
            while (i < line.size() && !IsSpace(line[i]))
                ++i;
            token.text = line.substr(start, i - start);
            // Bare words cannot contain quotes, so key="a b" is refused instead of being split at
            // the space.
            if (token.text.find('"') != std::string::npos) {
                *fault = "a '\"' inside the word " + token.text;
                return false;
            }
        }
        tokens->push_back(std::move(token));
    }
}

bool TokenUtf8(const Token& token, std::string* utf8, std::string* fault)
{
    if (!token.quoted) {
        // The bare word is already UTF-8; it is converted only to learn whether Windows-1252 can
        // hold it, and the result is dropped.
        std::string unused;
        if (!ToCp1252(token.text, &unused)) {
            *fault = "the name holds characters that Windows-1252 cannot hold";
            return false;
        }
        *utf8 = token.text;
        return true;
    }
    *utf8 = ToUtf8(token.text);
    return true;
}

bool TokenCp1252(const Token& token, std::string* cp1252, std::string* fault)
{
    if (token.quoted) {
        *cp1252 = token.text;
        return true;
    }
    if (!ToCp1252(token.text, cp1252)) {
        *fault = "the word holds characters that Windows-1252 cannot hold";
        return false;
    }
    return true;
}

std::string QuoteText(const std::string& cp1252)
{
    std::string out = "\"";
    // Collects the bytes that need no escape, to be converted to UTF-8 together when an escape or
    // the end is reached.
    std::string run;
    for (const char ch : cp1252) {
        const auto c = static_cast<unsigned char>(ch);
        const char* escape = nullptr;
        switch (c) {
        case '"': escape = "\\\""; break;
        case '\\': escape = "\\\\"; break;
        case '\n': escape = "\\n"; break;
        case '\r': escape = "\\r"; break;
        case '\t': escape = "\\t"; break;
        default: break;
        }
        // Declared outside the condition because `escape` may point into it until it is appended
        // below. An escape such as \x81 takes four characters and the closing zero.
        char hex[8];
        if (!escape && (c < 0x20 || c == 0x7F || IsUndefinedCp1252(c))) {
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            escape = hex;
        }
        if (!escape) {
            run += ch;
            continue;
        }
        out += ToUtf8(run);
        run.clear();
        out += escape;
    }
    return out + ToUtf8(run) + "\"";
}

std::string NameToken(const std::string& utf8)
{
    // These would read as something else when bare: nothing at all, a comment, an attribute or the
    // start of a block. "Door#1" can stay bare, but "#1" and "a=b" are quoted.
    bool bare = !utf8.empty() && utf8[0] != '#' && utf8.find('=') == std::string::npos && utf8.rfind("<<", 0) != 0;
    for (const char c : utf8)
        if (IsSpace(c) || c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            bare = false;
    std::string cp1252;
    if (!ToCp1252(utf8, &cp1252))
        return "\"" + utf8 + "\"";  // not a name a source can hold; shown as it is
    return bare ? utf8 : QuoteText(cp1252);
}

std::string HexText(const uint8_t* bytes, size_t size)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 15];
    }
    return out;
}

std::string HexLines(const std::vector<uint8_t>& bytes)
{
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        out += HexText(&bytes[i], 1);
        // The line feed comes after each 16th byte and after the last: 18 bytes give lines of 16
        // and 2, and exactly 16 give one line feed. No bytes give an empty string.
        out += (i % 16 == 15 || i + 1 == bytes.size()) ? "\n" : " ";
    }
    return out;
}

bool ParseHex(const std::string& text, std::vector<uint8_t>* bytes)
{
    bytes->clear();
    // Holds the first digit of a byte until its second arrives; -1 means none is waiting. White
    // space may even part the two digits, and a digit left over at the end makes the result false.
    int high = -1;
    for (const char c : text) {
        if (IsSpace(c) || c == '\n' || c == '\r')
            continue;
        const int v = HexDigitValue(c);
        if (v < 0)
            return false;
        if (high < 0) {
            high = v;
        } else {
            bytes->push_back(uint8_t(high * 16 + v));
            high = -1;
        }
    }
    return high < 0;
}

std::string NumberText(double value)
{
    char text[64];
    // to_chars writes no closing zero, so the string ends at result.ptr. It ignores the locale, so
    // the decimal point is a '.' everywhere.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

bool ParseNumber(const std::string& text, double* value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, *value);
    // The whole text has to be used up: "1.5mm" stops at the 'm' and is refused.
    return result.ec == std::errc() && result.ptr == end;
}

std::string HexNumber(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

bool ParseUnsigned(const std::string& text, uint64_t max, uint64_t* value)
{
    // "0x" alone is too short to count as hex; it is read as decimal, stops at the 'x' and fails.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* begin = text.data() + (hex ? 2 : 0);
    const char* end = text.data() + text.size();
    uint64_t parsed = 0;
    const auto result = std::from_chars(begin, end, parsed, hex ? 16 : 10);
    // Covers empty text, overflow of 64 bits, leftover characters and the caller's limit: with a
    // `max` of 255, "256" is refused. `value` is set only on success.
    if (begin == end || result.ec != std::errc() || result.ptr != end || parsed > max)
        return false;
    *value = parsed;
    return true;
}

std::string CodeWord(uint32_t code)
{
    std::string word;
    // Takes the highest byte first, so 0x50415244 gives "PARD". One byte that is not a letter,
    // digit or underscore, a space included, turns the whole code into hex.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = static_cast<unsigned char>(code >> shift);
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        if (!plain)
            return HexNumber(code);
        word += char(c);
    }
    // A code whose characters begin with "0x" would be read as a number by ParseCode, so
    // 0x30784142 prints as hex and not as "0xAB".
    return word.rfind("0x", 0) == 0 || word.rfind("0X", 0) == 0 ? HexNumber(code) : word;
}

bool ParseCode(const std::string& text, uint32_t* code)
{
    uint64_t value = 0;
    // The prefix is tested before the length, so the four characters "0x12" mean the number 18.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        if (!ParseUnsigned(text, 0xFFFFFFFFu, &value))
            return false;
        *code = uint32_t(value);
        return true;
    }
    if (text.size() != 4)
        return false;
    // The first character ends up in the highest byte, matching the order in CodeWord.
    for (const char c : text)
        value = (value << 8) | static_cast<unsigned char>(c);
    *code = uint32_t(value);
    return true;
}

} // namespace kvhost::part
