// Unique ID texts and fresh identities.
#include <cstdio>
#include <random>

#include "kvhost/part/LibPartFile.h"
#include "part/Bytes.h"

namespace kvhost {

namespace {

// The order in which the identity bytes appear in the text: the first three groups
// are little-endian numbers, the last two the bytes in order.
constexpr int kTextOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr int kDashBefore[4] = {4, 6, 8, 10};  // positions in kTextOrder

// Parses one braced identity at `text[at]`; advances `at` past it.
bool ParseIdentityAt(const std::string& text, size_t* at, Identity* id)
{
    size_t i = *at;
    if (i >= text.size() || text[i] != '{')
        return false;
    ++i;
    int dash = 0;
    for (int k = 0; k < 16; ++k) {
        if (dash < 4 && kDashBefore[dash] == k) {
            if (i >= text.size() || text[i] != '-')
                return false;
            ++i;
            ++dash;
        }
        if (i + 1 >= text.size())
            return false;
        const int hi = part::HexDigitValue(text[i]);
        const int lo = part::HexDigitValue(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        (*id)[kTextOrder[k]] = uint8_t(hi * 16 + lo);
        i += 2;
    }
    if (i >= text.size() || text[i] != '}')
        return false;
    *at = i + 1;
    return true;
}

} // namespace

std::string IdentityText(const Identity& id)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string text = "{";
    int dash = 0;
    for (int k = 0; k < 16; ++k) {
        if (dash < 4 && kDashBefore[dash] == k) {
            text += '-';
            ++dash;
        }
        const uint8_t b = id[kTextOrder[k]];
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    return text + "}";
}

std::string UnIDText(const UnID& id)
{
    return IdentityText(id.main) + "-" + IdentityText(id.revision);
}

bool ParseIdentityText(const std::string& text, Identity* id)
{
    size_t at = 0;
    Identity parsed{};
    if (!ParseIdentityAt(text, &at, &parsed) || at != text.size())
        return false;
    *id = parsed;
    return true;
}

bool ParseUnIDText(const std::string& text, UnID* id)
{
    size_t at = 0;
    UnID parsed;
    if (!ParseIdentityAt(text, &at, &parsed.main) || at >= text.size() || text[at] != '-')
        return false;
    ++at;
    if (!ParseIdentityAt(text, &at, &parsed.revision) || at != text.size())
        return false;
    *id = parsed;
    return true;
}

UnID NewUnID()
{
    static std::random_device device;
    UnID id;
    for (Identity* value : {&id.main, &id.revision})
        for (size_t i = 0; i < value->size(); i += 4) {
            const uint32_t r = device();
            for (size_t k = 0; k < 4; ++k)
                (*value)[i + k] = uint8_t(r >> (8 * k));
        }
    return id;
}

} // namespace kvhost
