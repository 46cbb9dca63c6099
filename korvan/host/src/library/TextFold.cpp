/*
 * Folds case byte by byte with fixed Windows-1252 rules, so the length stays the same and the
 * locale plays no part. Both public functions use FoldByte, so they agree on which texts are
 * equal.
 */
#include "kvhost/library/TextFold.h"

namespace kvhost {
namespace {

unsigned char FoldByte(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 0x20);
    // Adding 0x20 to 0xD7 would give 0xF7, the division sign.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)  // À to Þ, without the multiplication sign
        return static_cast<unsigned char>(c + 0x20);
    switch (c) {
    case 0x8A: return 0x9A;  // Š
    case 0x8C: return 0x9C;  // Œ
    case 0x8E: return 0x9E;  // Ž
    case 0x9F: return 0xFF;  // Ÿ
    default: return c;
    }
}

} // namespace

std::string FoldCase(const std::string& cp1252)
{
    std::string folded(cp1252);
    for (char& c : folded)
        c = static_cast<char>(FoldByte(static_cast<unsigned char>(c)));
    return folded;
}

bool EqualIgnoringCase(const std::string& a, const std::string& b)
{
    // Folding keeps the length, so different sizes settle it.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldByte(static_cast<unsigned char>(a[i])) != FoldByte(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace kvhost
