// The pieces of the part source form's text: words and quoted texts, hex, numbers,
// four-character codes, and the Windows-1252 <-> UTF-8 conversion of its texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvhost::part {

// Windows-1252 -> UTF-8, for printing; reading goes the other way through ToCp1252
// (kvhost/text/Cp1252.h).
std::string ToUtf8(const std::string& cp1252);

// One word of a statement line. A quoted text holds its Windows-1252 value; a bare
// word the UTF-8 as written.
struct Token {
    std::string text;
    bool quoted = false;
};
// Splits a statement line into words; a '#' where a word would begin ends the line.
bool Tokenize(const std::string& line, std::vector<Token>* tokens, std::string* fault);
bool TokenUtf8(const Token& token, std::string* utf8, std::string* fault);
bool TokenCp1252(const Token& token, std::string* cp1252, std::string* fault);

// A Windows-1252 text as a quoted UTF-8 text with escapes where needed.
std::string QuoteText(const std::string& cp1252);
// A name (UTF-8): bare when it reads back as the same word, else quoted.
std::string NameToken(const std::string& utf8);

std::string HexText(const uint8_t* bytes, size_t size);                 // "00A1FF"
std::string HexLines(const std::vector<uint8_t>& bytes);                // 16 spaced bytes a line
bool ParseHex(const std::string& text, std::vector<uint8_t>* bytes);    // white space ignored

std::string NumberText(double value);  // the shortest text that reads back as `value`
bool ParseNumber(const std::string& text, double* value);
std::string HexNumber(uint32_t value);  // "0x0012DC00"
bool ParseUnsigned(const std::string& text, uint64_t max, uint64_t* value);  // decimal or 0x hex

std::string CodeWord(uint32_t code);  // "PARD", or "0x50415244" when not printable
bool ParseCode(const std::string& text, uint32_t* code);

} // namespace kvhost::part
