/*
 * Decodes uncompressed Windows DIBs of 1, 4, 8, 24 or 32 bits per pixel into RGBA pictures, and
 * wraps a DIB into a .bmp file. Every public function starts with ReadLayout, which checks the
 * header, proves that palette, pixels and mask lie inside the data, and leaves their places in a
 * DibLayout. The later steps read through those places and check nothing more than palette
 * indexes, so a layout must be used with the very data it was read from. Bitmaps and icons differ
 * in how rows are counted and in where transparency comes from. A failure returns false with its
 * reason in `error`.
 */
#include "kvhost/addon/Dib.h"

#include "kvhost/bytes/ByteReader.h"
#include "kvhost/bytes/ByteWriter.h"

namespace kvhost::addon {

using bytes::ByteSpan;
using bytes::InRange;
using bytes::U16At;
using bytes::U32At;

namespace {

// Also the shortest header accepted. Longer ones begin with the same fields, and the palette is
// looked for after the size the header states.
constexpr uint32_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER
constexpr uint32_t kFileHeaderSize = 14;  // BITMAPFILEHEADER
constexpr uint32_t kUncompressed = 0;     // BI_RGB

// Where the parts of a DIB lie, once checked to fit the data.
struct DibLayout {
    uint32_t width = 0;
    uint32_t height = 0;        // of the picture; an icon's DIB holds twice as many rows
    // Set by a negative height: the first stored row is then the top one instead of the bottom
    // one.
    bool topDown = false;
    uint16_t bitCount = 0;
    // Above 8 bits per pixel this counts entries that are merely skipped to reach the pixels.
    uint32_t paletteColours = 0;
    size_t paletteAt = 0;
    size_t pixelsAt = 0;
    // Five pixels of 24 bits are 120 bits, or 15 bytes, and give (120 + 31) / 32 * 4 = 16.
    size_t stride = 0;          // bytes per colour row, a multiple of 4
    // The mask holds one bit per pixel and follows directly after the colour rows.
    size_t maskAt = 0;          // icons only
    size_t maskStride = 0;
};

// In 64 bits: a row of 2^31 - 1 pixels of 32 bits takes more bytes than 32 bits count.
uint64_t RowStride(uint64_t width, uint32_t bitCount) { return (width * bitCount + 31) / 32 * 4; }

// Returns false so that a check can store its message and leave in one statement.
bool Fail(std::string* error, std::string message)
{
    *error = std::move(message);
    return false;
}

// The order of the checks matters: a field is read once its bytes are known to exist, and each
// part's place is worked out from the end of the part before it, already checked. After a false
// return the layout may be half filled.
bool ReadLayout(ByteSpan dib, bool icon, DibLayout* layout, std::string* error)
{
    // The header's size field takes the first four bytes and has to be there before it can be
    // read.
    if (dib.size() < 4)
        return Fail(error, "truncated: " + std::to_string(dib.size()) + " bytes hold no bitmap header");
    const uint32_t headerSize = U32At(dib, 0);
    if (headerSize < kInfoHeaderSize)
        return Fail(error, "unsupported bitmap header of " + std::to_string(headerSize) + " bytes");
    // At least 40 bytes are present from here on, which covers the fixed fields below; the last
    // one read ends at byte 36.
    if (!InRange(0, headerSize, dib.size()))
        return Fail(error, "truncated: the bitmap header needs " + std::to_string(headerSize) +
                               " bytes, the data has " + std::to_string(dib.size()));

    const int32_t width = int32_t(U32At(dib, 4));
    const int32_t height = int32_t(U32At(dib, 8));
    const uint16_t planes = U16At(dib, 12);
    const uint16_t bitCount = U16At(dib, 14);
    const uint32_t compression = U32At(dib, 16);
    const uint32_t coloursUsed = U32At(dib, 32);

    // A negative height is valid and means top-down rows; a negative width has no meaning.
    if (width <= 0 || height == 0)
        return Fail(error, "bad size " + std::to_string(width) + " x " + std::to_string(height));
    if (planes != 1)
        return Fail(error, "bad plane count " + std::to_string(planes));
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        return Fail(error, "unsupported colour depth of " + std::to_string(bitCount) + " bits");
    if (compression != kUncompressed)
        return Fail(error, "unsupported compression " + std::to_string(compression));

    layout->width = uint32_t(width);
    layout->topDown = height < 0;
    // Negated in 64 bits, since -2147483648 has no positive counterpart in 32 bits.
    const uint32_t rows = height < 0 ? uint32_t(-int64_t(height)) : uint32_t(height);
    if (icon) {
        // A 32 x 32 icon states a height of 64: 32 colour rows and 32 mask rows. An odd count
        // cannot be split that way.
        if (layout->topDown || rows % 2 != 0)
            return Fail(error, "bad icon height " + std::to_string(height) +
                                   ": an icon gives twice its height, colour rows and mask rows");
        layout->height = rows / 2;
    } else {
        layout->height = rows;
    }
    layout->bitCount = bitCount;

    // A palette of 0 colours means the full one for the depth; deeper DIBs may carry
    // an optional palette, which is skipped.
    const uint64_t fullPalette = bitCount <= 8 ? uint64_t(1) << bitCount : 0;
    // A pixel of 4 bits can name 16 colours, so a larger palette contradicts the depth. Above 8
    // bits the count is limited only by the data's size.
    if (bitCount <= 8 && coloursUsed > fullPalette)
        return Fail(error, "a palette of " + std::to_string(coloursUsed) + " colours at " +
                               std::to_string(bitCount) + " bits per pixel");
    // With 0 in the header, 8 bits give 256 colours and 24 bits give none.
    const uint64_t paletteColours = bitCount <= 8 && coloursUsed == 0 ? fullPalette : coloursUsed;
    layout->paletteColours = uint32_t(paletteColours);
    layout->paletteAt = headerSize;
    // Each palette entry takes four bytes. The product is formed in 64 bits, as the header's count
    // can be close to 2^32.
    if (!InRange(layout->paletteAt, paletteColours * 4, dib.size()))
        return Fail(error, "truncated: the palette of " + std::to_string(paletteColours) +
                               " colours does not fit");
    layout->pixelsAt = size_t(layout->paletteAt + paletteColours * 4);

    // The sizes are taken as size_t only once they are known to fit the data.
    const uint64_t stride = RowStride(layout->width, bitCount);
    // This cannot overflow: the longest row is 2^33 - 4 bytes and there are at most 2^31 rows,
    // which stays below 2^64.
    const uint64_t pixelBytes = stride * layout->height;
    if (!InRange(layout->pixelsAt, pixelBytes, dib.size()))
        return Fail(error, "truncated: " + std::to_string(layout->width) + " x " +
                               std::to_string(layout->height) + " pixels need " +
                               std::to_string(pixelBytes) + " bytes, " +
                               std::to_string(dib.size() - layout->pixelsAt) + " are left");
    layout->stride = size_t(stride);
    if (icon) {
        layout->maskAt = size_t(layout->pixelsAt + pixelBytes);
        const uint64_t maskStride = RowStride(layout->width, 1);
        // Mask rows are padded to four bytes as well: 48 pixels need 6 bytes and take 8.
        const uint64_t maskBytes = maskStride * layout->height;
        if (!InRange(layout->maskAt, maskBytes, dib.size()))
            return Fail(error, "truncated: the icon's mask needs " + std::to_string(maskBytes) +
                                   " bytes, " + std::to_string(dib.size() - layout->maskAt) +
                                   " are left");
        layout->maskStride = size_t(maskStride);
    }
    // One bit of data can give a pixel of four bytes, so a picture that fits its data
    // may still not fit this process's memory.
    const uint64_t pictureBytes = uint64_t(layout->width) * layout->height * sizeof(Rgba);
    // Checked before DecodeColours allocates the pixels. BitmapFile keeps to the same limit,
    // although it decodes nothing.
    if (pictureBytes > kLargestPicture)
        return Fail(error, "too large: " + std::to_string(layout->width) + " x " +
                               std::to_string(layout->height) + " pixels take " + std::to_string(pictureBytes) +
                               " bytes decoded, more than " + std::to_string(kLargestPicture));
    return true;
}

// Row `y` of the picture (0 at the top) starts at this offset from `base`.
size_t RowAt(const DibLayout& layout, size_t base, size_t stride, uint32_t y)
{
    // In a bottom-up picture of 3 rows, row 0 is stored last, as row 2. For an icon the height
    // excludes the mask rows, so the same rule serves both parts.
    const uint32_t stored = layout.topDown ? y : layout.height - 1 - y;
    return base + size_t(stored) * stride;
}

// Fills the picture from the top row down. `hasAlpha` becomes true once a 32-bit pixel has a
// fourth byte other than 0; what that means for the alpha values is left to the callers. On
// failure the picture is left partly filled.
bool DecodeColours(ByteSpan dib, const DibLayout& layout, Picture* picture, bool* hasAlpha, std::string* error)
{
    picture->width = layout.width;
    picture->height = layout.height;
    picture->pixels.assign(size_t(layout.width) * layout.height, Rgba{});
    *hasAlpha = false;
    for (uint32_t y = 0; y < layout.height; ++y) {
        const uint8_t* row = dib.data() + RowAt(layout, layout.pixelsAt, layout.stride, y);
        for (uint32_t x = 0; x < layout.width; ++x) {
            Rgba& p = picture->pixels[size_t(y) * layout.width + x];
            if (layout.bitCount <= 8) {
                // Small pixels are packed from the high bit down. At 4 bits, x = 3 starts at bit
                // 12: byte 1, shifted by 8 - 4 - 4 = 0, which is its low half.
                const uint32_t bit = x * layout.bitCount;
                const uint32_t mask = (1u << layout.bitCount) - 1;
                const uint32_t index = (row[bit / 8] >> (8 - layout.bitCount - bit % 8)) & mask;
                // The palette may be shorter than the depth allows: with 10 colours at 4 bits,
                // indexes 10 to 15 would read past its end.
                if (index >= layout.paletteColours)
                    return Fail(error, "pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                           ") uses colour " + std::to_string(index) + " of a palette of " +
                                           std::to_string(layout.paletteColours));
                // Colours are stored blue, green, red; a palette entry's fourth byte is ignored.
                const uint8_t* colour = dib.data() + layout.paletteAt + 4 * size_t(index);
                p = Rgba{colour[2], colour[1], colour[0], 0xFF};
            } else {
                const uint8_t* colour = row + size_t(x) * (layout.bitCount / 8);
                p = Rgba{colour[2], colour[1], colour[0], layout.bitCount == 32 ? colour[3] : uint8_t(0xFF)};
                *hasAlpha = *hasAlpha || (layout.bitCount == 32 && colour[3] != 0);
            }
        }
    }
    return true;
}

} // namespace

bool DecodeBitmapDib(ByteSpan dib, Picture* picture, std::string* error)
{
    DibLayout layout;
    bool hasAlpha = false;
    if (!ReadLayout(dib, false, &layout, error) || !DecodeColours(dib, layout, picture, &hasAlpha, error))
        return false;
    // A 32-bit bitmap whose fourth bytes are all 0 leaves them unused: it is opaque.
    if (layout.bitCount == 32 && !hasAlpha)
        for (Rgba& p : picture->pixels)
            p.a = 0xFF;
    return true;
}

bool DecodeIconDib(ByteSpan dib, Picture* picture, std::string* error)
{
    DibLayout layout;
    bool hasAlpha = false;
    if (!ReadLayout(dib, true, &layout, error) || !DecodeColours(dib, layout, picture, &hasAlpha, error))
        return false;
    // An icon with an alpha channel is drawn by it; otherwise the mask says which
    // pixels are transparent.
    if (hasAlpha)
        return true;
    // The mask replaces the alpha values from DecodeColours. Its rows are bottom-up like the
    // colours, as ReadLayout refuses top-down icons.
    for (uint32_t y = 0; y < layout.height; ++y) {
        const uint8_t* mask = dib.data() + RowAt(layout, layout.maskAt, layout.maskStride, y);
        for (uint32_t x = 0; x < layout.width; ++x) {
            // A set bit means transparent, and the leftmost pixel has the highest bit: x = 10 is
            // in byte 1, shifted by 5.
            const bool transparent = ((mask[x / 8] >> (7 - x % 8)) & 1) != 0;
            picture->pixels[size_t(y) * layout.width + x].a = transparent ? 0 : 0xFF;
        }
    }
    return true;
}

// Puts a file header before the unchanged DIB. The layout is read for its checks and for the place
// of the pixels, which the file header must state.
bool BitmapFile(ByteSpan dib, std::vector<uint8_t>* file, std::string* error)
{
    DibLayout layout;
    if (!ReadLayout(dib, false, &layout, error))
        return false;
    const uint64_t fileSize = kFileHeaderSize + uint64_t(dib.size());
    // The file header holds the size in 32 bits.
    if (fileSize > UINT32_MAX)
        return Fail(error, "too large for a .bmp file");
    std::vector<uint8_t> out;
    out.reserve(size_t(fileSize));
    out.push_back('B');
    out.push_back('M');
    bytes::AppendU32(out, uint32_t(fileSize));
    bytes::AppendU32(out, 0);  // two reserved 16-bit values
    // Counted from the start of the file: a 40-byte header with 256 colours gives 14 + 40 + 1024 =
    // 1078.
    bytes::AppendU32(out, uint32_t(kFileHeaderSize + layout.pixelsAt));
    out.insert(out.end(), dib.begin(), dib.end());
    *file = std::move(out);
    return true;
}

} // namespace kvhost::addon
