/*
 * Reads a list of zero-terminated texts that follows a 32-bit byte count, and prints such a list
 * for people. ReadStringList splits the bytes without converting them. StringListText then takes
 * each text as Windows-1252, turns it into UTF-8 and writes it as one numbered line.
 */
#include "kvhost/addon/StringList.h"

#include <cstdio>

#include "kvhost/bytes/ByteReader.h"
#include "kvplatform/Texts.h"

namespace kvhost::addon {

using bytes::ByteSpan;
using bytes::InRange;
using bytes::U32At;

namespace {

// Keeps a text on one output line. The backslash itself is doubled, so a printed \n is a line feed
// and \\n is a backslash before an n.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default:
            // Where char is signed, UTF-8 bytes from 0x80 up are negative; without the cast they
            // would count as below 0x20 and be escaped.
            if (uint8_t(c) < 0x20 || c == 0x7F) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\x%02X", unsigned(uint8_t(c)));
                out += escape;
            } else {
                out += c;
            }
        }
    }
    return out;
}

} // namespace

bool ReadStringList(ByteSpan list, std::vector<std::string>* texts, std::string* error)
{
    texts->clear();
    if (list.size() < 4) {
        *error = "truncated string list: " + std::to_string(list.size()) + " bytes hold no count";
        return false;
    }
    const uint32_t count = U32At(list, 0);
    if (!InRange(4, count, list.size())) {
        *error = "the string list counts " + std::to_string(count) + " bytes, " +
                 std::to_string(list.size() - 4) + " follow";
        return false;
    }
    // Bytes after the counted ones are ignored.
    const ByteSpan body = list.subspan(4, count);
    size_t start = 0;
    for (size_t at = 0; at < body.size(); ++at)
        if (body[at] == 0) {
            texts->emplace_back(reinterpret_cast<const char*>(body.data()) + start, at - start);
            start = at + 1;
        }
    // start is one past the last zero byte, so a remainder is an unterminated text. The body 41 00
    // 42 stores one text, leaves start at 2 of 3 and reports text 2. A count of zero passes with
    // no texts.
    if (start != body.size()) {
        *error = "text " + std::to_string(texts->size() + 1) + " of the string list has no zero byte";
        return false;
    }
    return true;
}

std::string StringListText(const std::vector<std::string>& texts)
{
    std::string out;
    for (size_t i = 0; i < texts.size(); ++i)
        out += std::to_string(i + 1) + "\t" + Escaped(CHCp1252ToUtf8(texts[i])) + "\n";
    return out;
}

} // namespace kvhost::addon
