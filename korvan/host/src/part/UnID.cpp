// Unique ID texts and fresh identities.
#include <array>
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

namespace {

constexpr size_t kIdentityTextLength = 38;  // braces, 32 digits, 4 dashes

// Where the two digits of each byte of kTextOrder stand in the text.
constexpr std::array<uint8_t, 16> DigitPositions()
{
    std::array<uint8_t, 16> at{};
    size_t pos = 1;  // after the brace
    int dash = 0;
    for (int k = 0; k < 16; ++k) {
        if (dash < 4 && kDashBefore[dash] == k) {
            ++pos;
            ++dash;
        }
        at[size_t(k)] = uint8_t(pos);
        pos += 2;
    }
    return at;
}

// Writes the identity's text into `out`, kIdentityTextLength characters. The host fills
// two of these into every record it hands out, so they are written in place.
void PutIdentityText(const Identity& id, char* out)
{
    static const char kHex[] = "0123456789ABCDEF";
    static constexpr std::array<uint8_t, 16> kAt = DigitPositions();
    out[0] = '{';
    for (int dash : kDashBefore)
        out[kAt[size_t(dash)] - 1] = '-';
    for (size_t k = 0; k < 16; ++k) {
        const uint8_t b = id[size_t(kTextOrder[k])];
        out[kAt[k]] = kHex[b >> 4];
        out[kAt[k] + 1] = kHex[b & 15];
    }
    out[kIdentityTextLength - 1] = '}';
}

} // namespace

std::string IdentityText(const Identity& id)
{
    std::string text(kIdentityTextLength, '\0');
    PutIdentityText(id, text.data());
    return text;
}

void WriteUnIDText(const UnID& id, char* out)
{
    static_assert(kUnIDTextLength == 2 * kIdentityTextLength + 1);
    PutIdentityText(id.main, out);
    out[kIdentityTextLength] = '-';
    PutIdentityText(id.revision, out + kIdentityTextLength + 1);
}

std::string UnIDText(const UnID& id)
{
    std::string text(kUnIDTextLength, '\0');
    WriteUnIDText(id, text.data());
    return text;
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
