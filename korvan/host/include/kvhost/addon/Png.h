// Writing PNG files, with no compression library: the image data goes into zlib's
// stored (uncompressed) deflate blocks, which every PNG reader accepts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "kvhost/addon/Picture.h"

namespace kvhost::addon {

// The eight bytes every PNG file starts with.
constexpr std::array<uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// A PNG file of `picture` in 8-bit RGBA. The picture must not be empty.
std::vector<uint8_t> EncodePng(const Picture& picture);

// The checksums PNG uses: CRC-32 of its chunks and Adler-32 of its zlib stream.
uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);
uint32_t Adler32(std::span<const uint8_t> bytes);

} // namespace kvhost::addon
