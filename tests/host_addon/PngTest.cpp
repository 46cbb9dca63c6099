// PNG files in stored deflate blocks, and the two checksums they carry.
#include <string>

#include "AddOnTestSupport.h"

namespace {

using namespace addontest;
using kvhost::addon::Adler32;
using kvhost::addon::Crc32;
using kvhost::addon::EncodePng;

std::span<const uint8_t> Span(const std::string& text)
{
    return std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

TEST(Png, ChecksumsMatchTheirStandardCheckValues)
{
    EXPECT_EQ(Crc32(Span("123456789")), 0xCBF43926u);
    EXPECT_EQ(Crc32(Span("IEND")), 0xAE426082u);  // the CRC every PNG file ends with
    EXPECT_EQ(Adler32(Span("Wikipedia")), 0x11E60398u);
    EXPECT_EQ(Adler32({}), 1u);
    // Long enough for Adler-32's sums to wrap their modulus.
    EXPECT_EQ(Adler32(Span(std::string(100000, '\xFF'))), 0x149A302Cu);
}

Picture Gradient(uint32_t width, uint32_t height)
{
    Picture picture{width, height, {}};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            picture.pixels.push_back(Rgba{uint8_t(x), uint8_t(y), uint8_t(x ^ y), uint8_t(255 - x)});
    return picture;
}

class PngSizes : public ::testing::TestWithParam<std::pair<uint32_t, uint32_t>> {};

TEST_P(PngSizes, DecodeToThePixelsThatWentIn)
{
    const Picture picture = Gradient(GetParam().first, GetParam().second);
    const Bytes file = EncodePng(picture);
    Picture read;
    std::string error;
    ASSERT_TRUE(ReadStoredPng(file, &read, &error)) << error;
    EXPECT_EQ(read.width, picture.width);
    EXPECT_EQ(read.height, picture.height);
    EXPECT_EQ(read.pixels, picture.pixels);
}

// One pixel; a 16 x 16 picture; a picture whose data fills more than one stored block
// (65535 bytes), and one that fills exactly one.
INSTANTIATE_TEST_SUITE_P(Png, PngSizes,
                         ::testing::Values(std::pair(1u, 1u), std::pair(16u, 16u), std::pair(200u, 100u),
                                           std::pair(5461u, 3u)));

}  // namespace
