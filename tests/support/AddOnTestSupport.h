// Shared pieces of the add-on resource tests: the real add-on, DIBs built by hand, and
// a reader of the PNG files the exporter writes (stored deflate blocks only), so the
// files are checked by code other than the code that wrote them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "kvhost/addon/Picture.h"
#include "kvhost/addon/Png.h"
#include "kvhost/loader/AddOnLoader.h"

namespace addontest {

using Bytes = std::vector<uint8_t>;
using kvhost::addon::Picture;
using kvhost::addon::Rgba;

// The build has to define MIRELO_BINARY_DIR as a string literal, since the path is joined to it at
// compile time.
constexpr char kModuleFile[] = MIRELO_BINARY_DIR "/mirelo/Mirelo.kvx";

inline void PutU16(Bytes& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
// Low half first, and the low byte first within it, as DIBs store numbers: 0x12345678 is appended
// as 78 56 34 12.
inline void PutU32(Bytes& out, uint32_t v)
{
    PutU16(out, uint16_t(v));
    PutU16(out, uint16_t(v >> 16));
}
// Reads what PutU32 writes. An offset past the end throws through at() instead of reading foreign
// memory, and the bytes are widened before the shift so that a high top byte does not reach the
// sign bit of an int.
inline uint32_t U32At(const Bytes& b, size_t at)
{
    return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 |
           uint32_t(b.at(at + 3)) << 24;
}
inline uint16_t U16At(const Bytes& b, size_t at) { return uint16_t(b.at(at) | b.at(at + 1) << 8); }

// A BITMAPINFOHEADER.
inline Bytes InfoHeader(int32_t width, int32_t height, uint16_t bitCount, uint32_t coloursUsed,
                        uint32_t compression = 0, uint16_t planes = 1)
{
    Bytes out;
    // The header states its own size. The fields below add up to these 40 bytes, so one added or
    // left out would shift what follows.
    PutU32(out, 40);
    PutU32(out, uint32_t(width));
    // A negative height, which marks a DIB stored from the top row down, keeps its bits in the
    // conversion: -2 is written as FE FF FF FF.
    PutU32(out, uint32_t(height));
    PutU16(out, planes);
    PutU16(out, bitCount);
    PutU32(out, compression);
    for (int i = 0; i < 3; ++i)  // image size, horizontal and vertical resolution
        PutU32(out, 0);
    PutU32(out, coloursUsed);
    PutU32(out, 0);  // important colours
    return out;
}

inline void Append(Bytes& out, std::initializer_list<uint8_t> bytes) { out.insert(out.end(), bytes); }

inline Rgba Opaque(uint32_t rgb) { return Rgba{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 0xFF}; }

// The real add-on, loaded for its resources.
class MireloAddOn : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        addOn_ = kvhost::LoadedAddOn::Open(kModuleFile, &error);
        ASSERT_NE(addOn_, nullptr) << error;
        ASSERT_NE(addOn_->ResourceModule(), kRSNoModule);
    }
    RSModuleId Module() const { return addOn_->ResourceModule(); }
    // The span only points at the resource's bytes and must not be used after the fixture has let
    // the add-on go. A missing resource fails the test but gives an empty span, so the caller goes
    // on without a null pointer.
    std::span<const uint8_t> Resource(const RSType& type, uint16_t number) const
    {
        const RSResource* found = RSFindResource(Module(), type, number);
        EXPECT_NE(found, nullptr) << "resource " << number;
        return found == nullptr ? std::span<const uint8_t>() : std::span(found->data, found->size);
    }

private:
    std::unique_ptr<kvhost::LoadedAddOn> addOn_;
};

// Reads an RGBA PNG whose zlib stream uses stored blocks and whose rows are
// unfiltered. False with the reason for anything else or anything inconsistent.
inline bool ReadStoredPng(const Bytes& file, Picture* picture, std::string* error)
{
    auto fail = [&](const std::string& why) {
        *error = why;
        return false;
    };
    // PNG stores its numbers high byte first. Nothing is checked here, so the caller must know
    // that four bytes are present.
    auto be32 = [&](size_t at) {
        return uint32_t(file[at]) << 24 | uint32_t(file[at + 1]) << 16 | uint32_t(file[at + 2]) << 8 |
               file[at + 3];
    };
    const auto& signature = kvhost::addon::kPngSignature;
    if (file.size() < 8 || !std::equal(signature.begin(), signature.end(), file.begin()))
        return fail("no PNG signature");
    Bytes zlib;
    bool header = false, end = false;
    uint32_t width = 0, height = 0;
    for (size_t at = 8; at < file.size() && !end;) {
        // A chunk has at least 12 bytes: length, type and CRC of four each. With that known, the
        // subtraction in the next check cannot wrap, however large the stated length is.
        if (file.size() - at < 12)
            return fail("truncated chunk");
        const uint32_t length = be32(at);
        if (file.size() - at - 12 < length)
            return fail("chunk longer than the file");
        const std::string type(file.begin() + long(at) + 4, file.begin() + long(at) + 8);
        // The CRC covers the type and the data but not the length field.
        const std::span<const uint8_t> typeAndData(file.data() + at + 4, length + 4);
        if (kvhost::addon::Crc32(typeAndData) != be32(at + 8 + length))
            return fail("bad CRC of chunk " + type);
        const uint8_t* data = file.data() + at + 8;
        if (type == "IHDR") {
            const bool rgba = data[8] == 8 && data[9] == 6;
            if (length != 13 || !rgba || data[10] != 0 || data[11] != 0 || data[12] != 0)
                return fail("not an 8-bit RGBA header");
            width = be32(at + 8);
            height = be32(at + 12);
            header = true;
        } else if (type == "IDAT") {
            // The zlib stream may be split over several IDAT chunks at any byte, so it is joined
            // before it is read.
            zlib.insert(zlib.end(), data, data + length);
        } else if (type == "IEND") {
            end = true;
        }
        at += 12 + length;
    }
    if (!header || !end)
        return fail("IHDR or IEND missing");
    // The two header bytes, read as one big-endian number, must be a multiple of 31: 78 01 is
    // 30721 = 31 * 991. Six bytes are the header and the checksum at the end.
    if (zlib.size() < 6 || zlib[0] != 0x78 || (zlib[0] * 256 + zlib[1]) % 31 != 0)
        return fail("bad zlib header");
    Bytes raw;
    size_t at = 2;
    for (bool last = false; !last;) {
        if (zlib.size() - at < 5)
            return fail("truncated stored block");
        // Bits 1 and 2 hold the block type, 0 for stored; bit 0 marks the last block.
        if ((zlib[at] & 0x06) != 0)
            return fail("not a stored block");
        last = (zlib[at] & 1) != 0;
        const uint16_t len = uint16_t(zlib[at + 1] | zlib[at + 2] << 8);
        const uint16_t nlen = uint16_t(zlib[at + 3] | zlib[at + 4] << 8);
        // The second length is the complement of the first: 5 goes with 0xFFFA. The cast is needed
        // because ~ works on an int.
        if (uint16_t(~nlen) != len || zlib.size() - at - 5 < len)
            return fail("bad stored block length");
        raw.insert(raw.end(), zlib.begin() + long(at) + 5, zlib.begin() + long(at) + 5 + len);
        at += 5 + len;
    }
    if (zlib.size() - at != 4)
        return fail("no Adler-32 after the last block");
    const uint32_t adler =
        uint32_t(zlib[at]) << 24 | uint32_t(zlib[at + 1]) << 16 | uint32_t(zlib[at + 2]) << 8 | zlib[at + 3];
    if (kvhost::addon::Adler32(raw) != adler)
        return fail("bad Adler-32");
    // A row is one filter byte and four bytes per pixel, so 2 x 3 pixels need 9 * 3 = 27 bytes.
    const size_t stride = 1 + size_t(width) * 4;
    if (raw.size() != stride * height)
        return fail("image data of " + std::to_string(raw.size()) + " bytes for " + std::to_string(width) +
                    " x " + std::to_string(height));
    picture->width = width;
    picture->height = height;
    picture->pixels.clear();
    for (uint32_t y = 0; y < height; ++y) {
        // The picture is filled row by row, so after this failure it holds the rows before the
        // filtered one.
        if (raw[y * stride] != 0)
            return fail("filtered row");
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = &raw[y * stride + 1 + 4 * x];
            picture->pixels.push_back(Rgba{p[0], p[1], p[2], p[3]});
        }
    }
    return true;
}

} // namespace addontest

namespace kvhost::addon {
inline void PrintTo(const Rgba& p, std::ostream* os)
{
    // The text takes 10 characters and its zero byte, as in #112233/FF.
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X/%02X", p.r, p.g, p.b, p.a);
    *os << text;
}
} // namespace kvhost::addon
