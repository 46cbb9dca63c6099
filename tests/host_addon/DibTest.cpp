// Decoding the DIBs of bitmap and icon resources, and refusing malformed ones.
#include <cctype>

#include "AddOnTestSupport.h"
#include "kvhost/addon/Dib.h"

namespace {

using namespace addontest;
using kvhost::addon::BitmapFile;
using kvhost::addon::DecodeBitmapDib;
using kvhost::addon::DecodeIconDib;

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kSilver = 0xC0C0C0, kOrange = 0xFF7200,
                   kBrown = 0x954300, kGrey = 0x808080;

// A 3 x 2 bitmap at 4 bits per pixel, bottom row first: top row red, green, blue;
// bottom row white, white, black.
Bytes FourBitBitmap(int32_t height = 2)
{
    Bytes dib = InfoHeader(3, height, 4, 4);
    // Red, green, blue, white, as blue, green, red, 0.
    Append(dib, {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0});
    const bool topDown = height < 0;
    const std::initializer_list<uint8_t> top = {0x01, 0x20, 0, 0};
    const std::initializer_list<uint8_t> bottom = {0x33, 0xF0, 0, 0};  // F: outside the palette
    Append(dib, topDown ? top : bottom);
    Append(dib, topDown ? bottom : top);
    return dib;
}

TEST(Dib, FourBitBitmapGivesItsPaletteColoursTopRowFirst)
{
    for (int32_t height : {2, -2}) {
        SCOPED_TRACE(height < 0 ? "top-down" : "bottom-up");
        Bytes dib = FourBitBitmap(height);
        // The pixel that points outside the palette is refused ...
        Picture picture;
        std::string error;
        EXPECT_FALSE(DecodeBitmapDib(dib, &picture, &error));
        EXPECT_EQ(error, "pixel (2, 1) uses colour 15 of a palette of 4");
        // ... and once that pixel is blue, the picture decodes.
        dib[40 + 16 + (height < 0 ? 5 : 1)] = 0x20;
        ASSERT_TRUE(DecodeBitmapDib(dib, &picture, &error)) << error;
        ASSERT_EQ(picture.width, 3u);
        ASSERT_EQ(picture.height, 2u);
        EXPECT_EQ(picture.At(0, 0), Opaque(0xFF0000));
        EXPECT_EQ(picture.At(1, 0), Opaque(0x00FF00));
        EXPECT_EQ(picture.At(2, 0), Opaque(0x0000FF));
        EXPECT_EQ(picture.At(0, 1), Opaque(kWhite));
        EXPECT_EQ(picture.At(1, 1), Opaque(kWhite));
        EXPECT_EQ(picture.At(2, 1), Opaque(0x0000FF));
    }
}

// A 2 x 2 icon at `bits` per pixel with the given colour rows and mask, bottom row first.
Bytes Icon(uint16_t bits, std::initializer_list<uint8_t> palette, std::initializer_list<uint8_t> rows,
           std::initializer_list<uint8_t> mask)
{
    Bytes dib = InfoHeader(2, 4, bits, uint32_t(palette.size() / 4));
    Append(dib, palette);
    Append(dib, rows);
    Append(dib, mask);
    return dib;
}

TEST(Dib, EightBitIconTakesItsTransparencyFromTheMask)
{
    // Palette: black, orange. Bottom row: orange, black; top row: black, orange.
    // Mask (bottom row first): bottom-left transparent; top-right transparent.
    const Bytes dib = Icon(8, {0, 0, 0, 0, 0x00, 0x72, 0xFF, 0}, {1, 0, 0, 0, 0, 1, 0, 0},
                           {0x80, 0, 0, 0, 0x40, 0, 0, 0});
    Picture picture;
    std::string error;
    ASSERT_TRUE(DecodeIconDib(dib, &picture, &error)) << error;
    ASSERT_EQ(picture.height, 2u);
    EXPECT_EQ(picture.At(0, 0), Opaque(kBlack));
    EXPECT_EQ(picture.At(1, 0).a, 0);
    EXPECT_EQ(picture.At(0, 1).a, 0);
    EXPECT_EQ(picture.At(1, 1), Opaque(kBlack));
}

TEST(Dib, ThirtyTwoBitIconUsesItsAlphaChannelOrElseTheMask)
{
    const std::initializer_list<uint8_t> mask = {0x80, 0, 0, 0, 0x00, 0, 0, 0};  // bottom-left transparent
    Picture picture;
    std::string error;
    // With alpha: the alpha bytes decide, the mask is not used.
    ASSERT_TRUE(DecodeIconDib(Icon(32, {}, {1, 2, 3, 0x80, 4, 5, 6, 0xFF, 7, 8, 9, 0, 10, 11, 12, 0x40}, mask),
                              &picture, &error)) << error;
    EXPECT_EQ(picture.At(0, 1), (Rgba{3, 2, 1, 0x80}));
    EXPECT_EQ(picture.At(1, 1), (Rgba{6, 5, 4, 0xFF}));
    EXPECT_EQ(picture.At(0, 0), (Rgba{9, 8, 7, 0}));
    EXPECT_EQ(picture.At(1, 0), (Rgba{12, 11, 10, 0x40}));
    // All alpha bytes 0: the mask decides.
    ASSERT_TRUE(DecodeIconDib(Icon(32, {}, {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0}, mask),
                              &picture, &error)) << error;
    EXPECT_EQ(picture.At(0, 1).a, 0);
    EXPECT_EQ(picture.At(1, 1), (Rgba{6, 5, 4, 0xFF}));
    EXPECT_EQ(picture.At(0, 0), (Rgba{9, 8, 7, 0xFF}));
}

struct Malformed {
    const char* what;
    bool icon;
    Bytes dib;
    std::string reason;  // part of the message
};

Bytes Cut(Bytes bytes, size_t size)
{
    bytes.resize(size);
    return bytes;
}

// A BITMAPCOREHEADER, which bitmap resources do not use.
Bytes CoreHeader()
{
    Bytes header;
    PutU32(header, 12);
    Append(header, {1, 0, 1, 0, 1, 0, 24, 0});
    return header;
}

class MalformedDibs : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedDibs, AreRefusedWithTheReason)
{
    Picture picture;
    std::string error;
    const Malformed& m = GetParam();
    const bool decoded = m.icon ? DecodeIconDib(m.dib, &picture, &error) : DecodeBitmapDib(m.dib, &picture, &error);
    EXPECT_FALSE(decoded);
    EXPECT_NE(error.find(m.reason), std::string::npos) << error;
}

const Bytes kGoodIcon = Icon(8, {0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0});

INSTANTIATE_TEST_SUITE_P(
    Dib, MalformedDibs,
    ::testing::Values(
        Malformed{"empty", false, {}, "truncated: 0 bytes hold no bitmap header"},
        Malformed{"core header", false, CoreHeader(), "unsupported bitmap header of 12 bytes"},
        Malformed{"header cut", false, Cut(InfoHeader(1, 1, 1, 0), 39), "the bitmap header needs 40 bytes"},
        Malformed{"zero width", false, InfoHeader(0, 1, 24, 0), "bad size 0 x 1"},
        Malformed{"zero height", false, InfoHeader(1, 0, 24, 0), "bad size 1 x 0"},
        Malformed{"two planes", false, InfoHeader(1, 1, 24, 0, 0, 2), "bad plane count 2"},
        Malformed{"16 bits", false, InfoHeader(1, 1, 16, 0), "unsupported colour depth of 16 bits"},
        Malformed{"run-length", false, InfoHeader(1, 1, 8, 0, 1), "unsupported compression 1"},
        Malformed{"palette too large", false, InfoHeader(1, 1, 4, 17), "a palette of 17 colours at 4 bits"},
        Malformed{"palette missing", false, InfoHeader(1, 1, 4, 0), "the palette of 16 colours does not fit"},
        Malformed{"rows cut", false, Cut(FourBitBitmap(), 40 + 16 + 7), "3 x 2 pixels need 8 bytes, 7 are left"},
        Malformed{"huge", false, InfoHeader(0x7FFFFFFF, 0x7FFFFFFF, 32, 0), "pixels need"},
        // Row sizes that 32 bits cannot count: exactly 2^32 bytes, and just over it.
        Malformed{"stride of 2^32", false, InfoHeader(0x40000000, 1, 32, 0),
                  "1073741824 x 1 pixels need 4294967296 bytes, 0 are left"},
        Malformed{"24-bit stride past 2^32", false, InfoHeader(0x55555556, 2, 24, 0),
                  "1431655766 x 2 pixels need 8589934600 bytes, 0 are left"},
        Malformed{"icon stride of 2^32", true, InfoHeader(0x40000000, 2, 32, 0),
                  "1073741824 x 1 pixels need 4294967296 bytes, 0 are left"},
        Malformed{"odd icon height", true, InfoHeader(2, 3, 24, 0), "bad icon height 3"},
        Malformed{"top-down icon", true, InfoHeader(2, -4, 24, 0), "bad icon height -4"},
        Malformed{"mask cut", true, Cut(kGoodIcon, kGoodIcon.size() - 1), "the icon's mask needs 8 bytes, 7"}),
    [](const ::testing::TestParamInfo<Malformed>& param) {
        std::string name = param.param.what;
        for (char& c : name)
            if (!std::isalnum(uint8_t(c)))
                c = '_';
        return name;
    });

class MireloPictures : public MireloAddOn {};

TEST_F(MireloPictures, BitmapShowsTheFramedSheetWithTheArrowFromAbove)
{
    Picture picture;
    std::string error;
    ASSERT_TRUE(DecodeBitmapDib(Resource(RSType::Numbered(kRTBitmap), 32501), &picture, &error)) << error;
    ASSERT_EQ(picture.width, 16u);
    ASSERT_EQ(picture.height, 16u);
    EXPECT_EQ(picture.At(0, 0), Opaque(kSilver));
    EXPECT_EQ(picture.At(7, 0), Opaque(kBlack));   // the arrow's shaft at the top
    EXPECT_EQ(picture.At(2, 4), Opaque(kWhite));   // the sheet
    EXPECT_EQ(picture.At(6, 7), Opaque(kOrange));
    EXPECT_EQ(picture.At(5, 9), Opaque(kBrown));
    EXPECT_EQ(picture.At(15, 15), Opaque(kGrey));  // the shadow at the bottom right
}

TEST_F(MireloPictures, BothIconPicturesShowTheSameIconOnATransparentGround)
{
    Picture pictures[2];
    for (uint16_t number : {1, 2}) {
        std::string error;
        ASSERT_TRUE(DecodeIconDib(Resource(RSType::Numbered(kRTIcon), number), &pictures[number - 1], &error))
            << error;
    }
    ASSERT_EQ(pictures[0].width, 32u);
    ASSERT_EQ(pictures[0].height, 32u);
    EXPECT_EQ(pictures[0].At(0, 0).a, 0);
    EXPECT_EQ(pictures[0].At(13, 0), Opaque(kBlack));
    EXPECT_EQ(pictures[0].At(15, 2), Opaque(kOrange));  // the arrow
    EXPECT_EQ(pictures[0].At(31, 31), Opaque(kGrey));
    // 256 colours and 32-bit colour of one drawing.
    EXPECT_EQ(pictures[0].pixels, pictures[1].pixels);
}

TEST(Dib, APictureLargerDecodedThanThePngItBecomesCanHoldIsRefused)
{
    // 32768 x 8193 pixels of one bit fit 33 MB of data, but take 4 bytes each decoded:
    // just over the 1 GiB that a decoded picture may take.
    Bytes dib = InfoHeader(32768, 8193, 1, 2);
    Append(dib, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0});
    dib.resize(dib.size() + size_t(32768 / 8) * 8193);
    Picture picture;
    std::string error;
    EXPECT_FALSE(DecodeBitmapDib(dib, &picture, &error));
    EXPECT_EQ(error, "too large: 32768 x 8193 pixels take 1073872896 bytes decoded, more than 1073741824");
    EXPECT_TRUE(picture.pixels.empty());
}

TEST_F(MireloPictures, EveryShorterCopyOfAPictureIsRefused)
{
    const auto bitmap = Resource(RSType::Numbered(kRTBitmap), 32501);
    const auto icon = Resource(RSType::Numbered(kRTIcon), 2);
    Picture picture;
    std::string error;
    for (size_t size = 0; size < bitmap.size(); ++size)
        EXPECT_FALSE(DecodeBitmapDib(bitmap.first(size), &picture, &error)) << size;
    for (size_t size = 0; size < icon.size(); ++size)
        EXPECT_FALSE(DecodeIconDib(icon.first(size), &picture, &error)) << size;
}

TEST_F(MireloPictures, BitmapFileIsTheFileHeaderAndTheResource)
{
    const auto dib = Resource(RSType::Numbered(kRTBitmap), 32501);
    Bytes file;
    std::string error;
    ASSERT_TRUE(BitmapFile(dib, &file, &error)) << error;
    ASSERT_EQ(file.size(), 14 + dib.size());
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(U32At(file, 2), file.size());
    EXPECT_EQ(U32At(file, 6), 0u);
    EXPECT_EQ(U32At(file, 10), 14u + 40 + 6 * 4);  // the pixels follow the six colours
    EXPECT_TRUE(std::equal(dib.begin(), dib.end(), file.begin() + 14));

    EXPECT_FALSE(BitmapFile(dib.first(50), &file, &error));
}

}  // namespace
