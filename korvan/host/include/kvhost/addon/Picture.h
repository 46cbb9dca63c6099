// A decoded picture: 8-bit red, green, blue and alpha per pixel, rows from the top.
#pragma once

#include <cstdint>
#include <vector>

namespace kvhost::addon {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

// The most bytes a decoded picture may take (256 Mi pixels): its rows as a PNG file
// stores them, a filter byte and four bytes a pixel, then fit the one chunk that the
// export writes them in (at most 2^31 - 1 bytes).
constexpr uint64_t kLargestPicture = uint64_t(1) << 30;

struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<Rgba> pixels;  // width * height, row by row from the top

    Rgba At(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
};

} // namespace kvhost::addon
