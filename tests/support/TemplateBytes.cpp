/*
 * Builds a 1184-byte part file at fixed offsets in a zero-filled buffer, so bytes that no call
 * sets stay zero. TemplateBytes() first writes the file header, then a table of ten sections with
 * a header at the start of each one, and last the contents of the ANCS and PARD sections. Builder
 * holds the buffer and does the little-endian writes; Take() moves the buffer out, so it has to be
 * the last call.
 */
#include "TemplateBytes.h"

#include <cstring>
#include <initializer_list>
#include <string>

namespace {

class Builder {
public:
    explicit Builder(size_t size) : bytes_(size, 0) {}
    void U16(size_t at, uint16_t v) { Put(at, v, 2); }
    void U32(size_t at, uint32_t v) { Put(at, v, 4); }
    // A four-character code, stored little-endian.
    void Code(size_t at, const char* c)
    {
        // The first letter becomes the high byte and so lands last: "PARD" is stored as D, R, A,
        // P.
        U32(at, (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) | (uint32_t(uint8_t(c[2])) << 8) |
                    uint32_t(uint8_t(c[3])));
    }
    void Bytes(size_t at, std::initializer_list<uint8_t> b)
    {
        for (uint8_t v : b)
            bytes_.at(at++) = v;
    }
    // Writes no zero end: the zero after a text is the buffer's own fill. The caller keeps the
    // whole text inside the buffer.
    void Text(size_t at, const std::string& s) { std::memcpy(&bytes_.at(at), s.data(), s.size()); }
    void Real(size_t at, double d) { std::memcpy(&bytes_.at(at), &d, 8); }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    // Writes the `n` lowest bytes of `v`, lowest first; at() throws if an offset lies past the
    // buffer.
    void Put(size_t at, uint32_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            bytes_.at(at + i) = uint8_t(v >> (8 * i));
    }
    std::vector<uint8_t> bytes_;
};

// Fills 16 bytes. `length` covers the whole section with this header, so a section of length 16
// has nothing else in it.
void SectionHeader(Builder& b, size_t at, const char* code, uint16_t version, uint32_t length)
{
    b.Code(at, code);
    b.Text(at + 4, "WW");
    b.U16(at + 6, version);
    b.U32(at + 8, length);
    b.U32(at + 12, 0x0012DC00);
}

} // namespace

std::vector<uint8_t> TemplateBytes()
{
    Builder b(1184);
    b.Text(0, "WW");
    b.U16(2, 22);
    b.U32(36, 10);
    b.Code(40, "QBYM");
    b.Code(44, "QBKV");
    b.Code(48, "HEAD");
    b.U32(52, 128);
    b.U32(56, 160);
    b.Bytes(68, {0x81, 0x77, 0x23, 0x45, 0x89, 0x4C, 0x9A, 0x5F, 0xC9, 0xF8, 0xD6, 0x42, 0xAE, 0xB5, 0xEA, 0x59});
    b.Bytes(84, {0x27, 0xE2, 0x9A, 0x32, 0xB2, 0x2D, 0x6A, 0x85, 0x01, 0xCD, 0xF2, 0x42, 0xAE, 0xE7, 0xB0, 0x26});
    b.U32(100, 0x0F073529);

    struct Entry {
        const char* code;
        uint32_t offset, length;
        uint16_t version;
    };
    // Each section starts where the one before ends: the table ends at 128 + 10 * 16 = 288, ANCS
    // at 288 + 112 = 400, and PARD at 528 + 656 = 1184, the buffer's size. A changed length moves
    // all later offsets, and `pard` below with them.
    const Entry table[] = {{"ANCS", 288, 112, 1}, {"MCRS", 400, 16, 1}, {"3DSC", 416, 16, 0},  {"2DSC", 432, 16, 0},
                           {"1DSC", 448, 16, 0},  {"PRSC", 464, 16, 0}, {"UISC", 480, 16, 0},  {"VLSC", 496, 16, 0},
                           {"CTXT", 512, 16, 0},  {"PARD", 528, 656, 19}};
    for (size_t i = 0; i < 10; ++i) {
        b.Code(128 + 16 * i, table[i].code);
        b.U32(128 + 16 * i + 4, table[i].offset);
        b.U32(128 + 16 * i + 8, table[i].length);
        SectionHeader(b, table[i].offset, table[i].code, table[i].version, table[i].length);
    }

    const size_t ancs = 288;
    b.U32(ancs + 16, 1);
    b.U32(ancs + 20, 2);
    // The four 16-byte blocks run from 48 to 112, the end of the section.
    b.Bytes(ancs + 48, {0x3A, 0xE3, 0x38, 0xF9, 0x9D, 0x32, 0x36, 0x4A, 0xBE, 0x3E, 0x85, 0xE1, 0x26, 0x82, 0x09, 0x96});
    b.Bytes(ancs + 64, {0xC3, 0xD0, 0xBE, 0x6C, 0x8B, 0xB0, 0x0F, 0x40, 0xAE, 0xC9, 0x96, 0x25, 0xC3, 0xF2, 0x32, 0x1D});
    b.Bytes(ancs + 80, {0x2C, 0x8D, 0x3E, 0x10, 0x30, 0x82, 0xE1, 0x42, 0x95, 0x97, 0x46, 0xF8, 0x4C, 0xCE, 0x28, 0xC0});
    b.Bytes(ancs + 96, {0xD3, 0x6B, 0x10, 0x0C, 0xBB, 0xEE, 0x05, 0x4C, 0xA8, 0x8C, 0x62, 0x9C, 0x0D, 0x56, 0x17, 0xBB});

    const size_t pard = 528;
    b.Text(pard + 16, "WW");
    b.U16(pard + 18, 19);
    b.U16(pard + 22, 2);
    b.U16(pard + 40, 0xFFFF);
    b.U16(pard + 54, 6);
    b.U32(pard + 56, 416);
    b.U32(pard + 60, 128);
    b.U32(pard + 64, 512);
    b.U32(pard + 112, 6);
    b.U32(pard + 116, 19);

    struct Param {
        const char* name;
        uint32_t type;
        uint32_t word12;
        double length;
        int32_t flag;
        uint32_t textOffset, textLength;
        const char* description;
    };
    const Param params[] = {
        {"A", 2, 1, 1.0, 0, 400, 0, "X Dimension"},
        {"B", 2, 1, 1.0, 0, 400, 0, "Y Dimension"},
        {"ZZYZX", 2, 1, 1.0, 0, 400, 0, "Z Dimension"},
        {"KV_show2DHotspotsIn3D", 0x8000000D, 1, 0, 1, 400, 0, "2D Hotspots in 3D zeigen"},
        {"coll_guid", 12, 0, 0, 0, 400, 8, "GUID des passenden Sammel-Macro"},
        {"coll_name", 12, 0, 0, 0, 408, 8, "Name des passenden Sammel-Macro"},
    };
    // The six 64-byte records end at pard + 128 + 384 = pard + 512. The 16 bytes up to here stay
    // zero, as many as the two text lengths of 8 add up to.
    size_t desc = pard + 528;
    for (size_t i = 0; i < 6; ++i) {
        const size_t rec = pard + 128 + 64 * i;
        const Param& p = params[i];
        b.U32(rec, p.type);
        b.U32(rec + 12, p.word12);
        // The low byte selects what goes at rec + 16: 0x8000000D counts as 13 and stores the flag,
        // 2 stores the length, and 12 leaves it zero.
        if ((p.type & 0xFF) == 2)
            b.Real(rec + 16, p.length);
        if ((p.type & 0xFF) == 13)
            b.U32(rec + 16, uint32_t(p.flag));
        // The name has 32 bytes, up to rec + 56; the longest here takes 21, so a zero follows it.
        b.Text(rec + 24, p.name);
        b.U32(rec + 56, p.textOffset);
        b.U32(rec + 60, p.textLength);
        b.Text(desc, p.description);
        desc += std::strlen(p.description) + 1;
    }
    return b.Take();
}
