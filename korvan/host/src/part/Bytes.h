// What the part format's readers and writers share beyond the byte floor's reads and
// writes (kvhost/bytes/): the hexadecimal digits of its texts, and how its
// four-character codes are shown.
#pragma once

#include <cstdint>
#include <string>

namespace kvhost::part {

// The value of a hexadecimal digit, or -1.
inline int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// "'PARD'" for printable codes, else "0x50415244".
std::string CodeText(uint32_t code);

} // namespace kvhost::part
