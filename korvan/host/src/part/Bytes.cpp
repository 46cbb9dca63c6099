/*
 * Turns a four-byte code into text, high byte first, falling back to hexadecimal for the whole
 * code when one byte is not printable.
 */
#include "part/Bytes.h"

#include <cstdio>

namespace kvhost::part {

std::string CodeText(uint32_t code)
{
    std::string chars;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const unsigned char c = uint8_t(code >> shift);
        // A blank counts as unprintable: 0x50415220 gives "0x50415220".
        if (c < 0x21 || c > 0x7E) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%08X", code);
            return hex;
        }
        chars += char(c);
    }
    return "'" + chars + "'";
}

} // namespace kvhost::part
