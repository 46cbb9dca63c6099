// The standard Windows resources: the bitmap, the icons and the version block.
#include <map>
#include <string>

#include "ResourceTestSupport.h"

namespace {

using restest::Bytes;
using restest::U16At;
using restest::U32At;

// Adds nothing to its base, which supplies Find; it gives the tests here a suite name of their
// own.
class PicturesAndVersion : public restest::RegisteredResFile {};

TEST_F(PicturesAndVersion, BitmapIs16By16AtFourBitsWithTheSixColours)
{
    const std::string dib = Find(RSType::Numbered(kRTBitmap), 32501);
    // A bitmap resource has no file header: 40 bytes of info header, 6 palette entries of 4 bytes
    // and 16 rows of 8 bytes make 192. It is an ASSERT because the lines below read at fixed
    // offsets.
    ASSERT_EQ(dib.size(), 40u + 6 * 4 + 16 * 8);
    EXPECT_EQ(U32At(dib, 4), 16u);   // width
    EXPECT_EQ(U32At(dib, 8), 16u);   // height, rows bottom-up
    EXPECT_EQ(U16At(dib, 14), 4);    // bits per pixel
    EXPECT_EQ(U32At(dib, 16), 0u);   // uncompressed
    EXPECT_EQ(U32At(dib, 32), 6u);   // colours in the palette
    // Black, white, silver, orange, brown, grey, as blue, green, red, 0.
    EXPECT_EQ(dib.substr(40, 24), Bytes().Hex("00 00 00 00 FF FF FF 00 C0 C0 C0 00 00 72 FF 00 "
                                              "00 43 95 00 80 80 80 00").str());
    // The pixels start at 40 + 24 = 64, two to a byte. An index of 6 or more would point past the
    // palette. Without the cast, a char that is signed could shift to a negative number and pass.
    for (size_t i = 64; i < dib.size(); ++i) {
        EXPECT_LT(uint8_t(dib[i]) >> 4, 6) << "pixel byte " << i;
        EXPECT_LT(uint8_t(dib[i]) & 0xF, 6) << "pixel byte " << i;
    }
}

TEST_F(PicturesAndVersion, IconGroupHoldsTwo32By32PicturesOfTheIcon)
{
    const std::string group = Find(RSType::Numbered(kRTGroupIcon), 1);
    // A header of 6 bytes and 14 bytes for each picture, 34 in all. In a resource an entry ends
    // with the number of its icon resource, where an icon file has an offset.
    ASSERT_EQ(group.size(), 6u + 2 * 14);
    EXPECT_EQ(U16At(group, 2), 1);   // icons, not cursors
    ASSERT_EQ(U16At(group, 4), 2);

    const uint16_t bits[] = {8, 32};  // 256 colours, 32-bit colour
    for (uint16_t i = 0; i < 2; ++i) {
        SCOPED_TRACE("icon " + std::to_string(i + 1));
        const size_t entry = 6 + 14u * i;
        EXPECT_EQ(uint8_t(group[entry]), 32);      // width
        EXPECT_EQ(uint8_t(group[entry + 1]), 32);  // height
        EXPECT_EQ(U16At(group, entry + 6), bits[i]);
        EXPECT_EQ(U16At(group, entry + 12), i + 1);

        // The number just checked in the entry is the one the picture is found under, so group and
        // icons must be numbered alike.
        const std::string picture = Find(RSType::Numbered(kRTIcon), uint16_t(i + 1));
        EXPECT_EQ(U32At(group, entry + 8), picture.size());
        ASSERT_GE(picture.size(), 40u);
        EXPECT_EQ(U32At(picture, 4), 32u);
        EXPECT_EQ(U32At(picture, 8), 64u);  // colour rows, then the mask rows
        EXPECT_EQ(U16At(picture, 14), bits[i]);
    }
}

// A version block node: its key, its value's bytes and its children.
struct VersionNode {
    std::string key;
    std::string value;
    std::map<std::string, VersionNode> children;
};

// Rounds up to a multiple of 4: 38 becomes 40, and 40 stays.
size_t Align4(size_t n) { return (n + 3) & ~size_t(3); }

// Narrows the ASCII keys and texts of the version block.
std::string Narrow(const std::string& utf16)
{
    std::string out;
    // Stops at the first zero character and keeps the low byte of each pair, which is enough for
    // ASCII. An odd last byte is ignored.
    for (size_t i = 0; i + 1 < utf16.size() && (utf16[i] != 0 || utf16[i + 1] != 0); i += 2)
        out.push_back(utf16[i]);
    return out;
}

// Reads the node at this offset and, through itself, its children. Padding is counted from the
// start of the block, so the whole block is passed down with an offset; a cut-out piece could
// shift the alignment.
VersionNode ParseVersionNode(const std::string& block, size_t at)
{
    const size_t end = at + U16At(block, at);
    const size_t valueLength = U16At(block, at + 2);
    // For a text the value's length counts 16-bit characters, otherwise bytes, so a text length of
    // 5 means 10 bytes.
    const bool text = U16At(block, at + 4) == 1;
    size_t pos = at + 6;
    VersionNode node;
    while (U16At(block, pos) != 0)
        pos += 2;
    node.key = Narrow(block.substr(at + 6, pos - at - 6));
    // Steps over the key's closing zero and the padding. For the root, the 15 characters of the
    // key end at 6 + 30 = 36, and 38 rounds up to 40, where the value begins.
    pos = Align4(pos + 2);
    node.value = block.substr(pos, text ? 2 * valueLength : valueLength);
    pos = Align4(pos + node.value.size());
    while (pos < end) {
        // A child of length 0 would not move pos on, and the loop would not end.
        if (U16At(block, pos) == 0) {
            ADD_FAILURE() << "empty version node at " << pos;
            break;
        }
        VersionNode child = ParseVersionNode(block, pos);
        pos = Align4(pos + U16At(block, pos));
        node.children[child.key] = std::move(child);
    }
    return node;
}

TEST_F(PicturesAndVersion, VersionBlockNamesTheBuildsInAGermanStringTable)
{
    const std::string block = Find(RSType::Numbered(kRTVersion), 1);
    ASSERT_GE(block.size(), 6u);
    const VersionNode root = ParseVersionNode(block, 0);
    EXPECT_EQ(root.key, "VS_VERSION_INFO");
    EXPECT_EQ(root.value, Bytes()
                              .U32(0xFEEF04BD).U32(0x00010000)
                              .U32(0x000A0000).U32(1055)  // file 10.0.0.1055
                              .U32(0x000A0000).U32(1010)  // product 10.0.0.1010
                              .U32(0x3F).U32(0)           // flags mask, flags
                              .U32(4).U32(0).U32(0)       // 32-bit Windows, type
                              .U32(0).U32(0).str());

    ASSERT_TRUE(root.children.count("StringFileInfo"));
    // The key is the language 0407, German, and the code page 04E4, 1252, in hex. The Translation
    // value below holds the same pair as two numbers, and readers use it to find this table.
    ASSERT_TRUE(root.children.at("StringFileInfo").children.count("040704E4"));
    std::map<std::string, std::string> strings;
    for (const auto& [key, node] : root.children.at("StringFileInfo").children.at("040704E4").children)
        strings[key] = Narrow(node.value);
    EXPECT_EQ(strings["FileDescription"], "Korvan 10.0.0 GER Component");
    EXPECT_EQ(strings["FileVersion"], "10.0.0 R1 GER (1055 / 1010)");
    EXPECT_EQ(strings["ProductName"], "Korvan");
    EXPECT_EQ(strings["ProductVersion"], "10.0.0 R1 GER (1010)");
    EXPECT_EQ(strings["OriginalFilename"], "Mirelo.kvx");
    // A key that is missing counts as empty here, since the map's [] adds it with an empty text,
    // so absence fails as well.
    for (const char* ours : {"CompanyName", "LegalCopyright", "InternalName"})
        EXPECT_FALSE(strings[ours].empty()) << ours;

    ASSERT_TRUE(root.children.count("VarFileInfo"));
    ASSERT_TRUE(root.children.at("VarFileInfo").children.count("Translation"));
    EXPECT_EQ(root.children.at("VarFileInfo").children.at("Translation").value,
              Bytes().U16(0x0407).U16(0x04E4).str());
}

}  // namespace
