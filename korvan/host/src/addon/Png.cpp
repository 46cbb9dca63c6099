/*
 * Writes an RGBA picture as a PNG file without compressing it. EncodePng lays out the rows,
 * ZlibStored wraps them in a zlib stream of stored blocks, and AppendChunk frames the header, the
 * data and the end mark. Two checksums are involved: Adler-32 over the raw rows inside the stream,
 * and CRC-32 over each chunk.
 */
#include "kvhost/addon/Png.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace kvhost::addon {
namespace {

// The CRC-32 of each byte value, worked out at compile time, lets Crc32 take a byte per step
// instead of a bit.
constexpr std::array<uint32_t, 256> kCrcTable = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

// A deflate stored block carries at most this many bytes.
constexpr size_t kStoredBlockMax = 65535;

// PNG numbers and the Adler-32 sum are stored high byte first, unlike the block lengths in
// ZlibStored.
void AppendBigEndian(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

void AppendChunk(std::vector<uint8_t>& out, std::string_view type, const std::vector<uint8_t>& data)
{
    AppendBigEndian(out, uint32_t(data.size()));
    // The checksum covers the type and the data but not the length, so its start is marked after
    // the length is written.
    const size_t typeAt = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    AppendBigEndian(out, Crc32(std::span(out).subspan(typeAt)));
}

// The zlib stream of `raw` in stored blocks.
std::vector<uint8_t> ZlibStored(const std::vector<uint8_t>& raw)
{
    std::vector<uint8_t> out{0x78, 0x01};  // deflate, 32 KiB window, no dictionary
    size_t at = 0;
    // The body runs at least once, so empty input still gets the final block a deflate stream
    // needs.
    do {
        const size_t length = std::min(kStoredBlockMax, raw.size() - at);
        // 70000 bytes become a block of 65535 and a last one of 4465.
        const bool last = at + length == raw.size();
        out.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00
        out.push_back(uint8_t(length));
        out.push_back(uint8_t(length >> 8));
        // The length is repeated with its bits inverted, as the stored block format demands.
        out.push_back(uint8_t(~length));
        out.push_back(uint8_t(~length >> 8));
        out.insert(out.end(), raw.begin() + std::ptrdiff_t(at), raw.begin() + std::ptrdiff_t(at + length));
        at += length;
    } while (at < raw.size());
    AppendBigEndian(out, Adler32(raw));
    return out;
}

} // namespace

// Inverting on entry and on return lets a long input be taken in pieces: pass the result for the
// first piece as `crc` with the next.
uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc)
{
    crc = ~crc;
    for (uint8_t b : bytes)
        crc = kCrcTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t Adler32(std::span<const uint8_t> bytes)
{
    constexpr uint32_t kModulus = 65521;
    uint32_t a = 1, b = 0;
    for (uint8_t byte : bytes) {
        // Reducing both sums at each byte keeps them within 32 bits however long the input is.
        a = (a + byte) % kModulus;
        b = (b + a) % kModulus;
    }
    return (b << 16) | a;
}

std::vector<uint8_t> EncodePng(const Picture& picture)
{
    std::vector<uint8_t> out(kPngSignature.begin(), kPngSignature.end());

    std::vector<uint8_t> header;
    AppendBigEndian(header, picture.width);
    AppendBigEndian(header, picture.height);
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    AppendChunk(out, "IHDR", header);

    // Each row starts with its filter type, 0: the bytes as they are.
    std::vector<uint8_t> raw;
    // A picture of 3 x 2 takes 2 * (1 + 3 * 4) = 26 bytes.
    raw.reserve(size_t(picture.height) * (1 + size_t(picture.width) * 4));
    for (uint32_t y = 0; y < picture.height; ++y) {
        raw.push_back(0);
        for (uint32_t x = 0; x < picture.width; ++x) {
            const Rgba p = picture.At(x, y);
            raw.insert(raw.end(), {p.r, p.g, p.b, p.a});
        }
    }
    AppendChunk(out, "IDAT", ZlibStored(raw));
    AppendChunk(out, "IEND", {});
    return out;
}

} // namespace kvhost::addon
