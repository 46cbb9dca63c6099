// The text resources: version blocks and string lists, read and written as text.
#include "AddOnTestSupport.h"
#include "kvhost/addon/StringList.h"
#include "kvhost/addon/VersionInfo.h"

namespace {

using namespace addontest;
using kvhost::addon::ReadStringList;
using kvhost::addon::ReadVersionInfo;
using kvhost::addon::StringListText;
using kvhost::addon::VersionInfo;
using kvhost::addon::VersionInfoText;

class MireloTexts : public MireloAddOn {};

// Reads the add-on's real version block twice over: first the parsed fields, then the text made
// from them. The two version numbers of the fixed file info are checked only in the text.
TEST_F(MireloTexts, VersionBlockReadsAsTheBuildsAndTheGermanStringTable)
{
    VersionInfo info;
    std::string error;
    ASSERT_TRUE(ReadVersionInfo(Resource(RSType::Numbered(kRTVersion), 1), &info, &error)) << error;
    ASSERT_TRUE(info.hasFixedInfo);
    EXPECT_EQ(info.fixed.flagsMask, 0x3Fu);
    EXPECT_EQ(info.fixed.os, 4u);
    ASSERT_EQ(info.stringTables.size(), 1u);
    // The key is two hex numbers: 0x0407 is the language and 0x04E4 is 1252, the code page. The
    // translation entry below must hold the same pair.
    EXPECT_EQ(info.stringTables[0].key, "040704E4");
    ASSERT_EQ(info.translations.size(), 1u);
    EXPECT_EQ(info.translations[0].language, 0x0407);
    EXPECT_EQ(info.translations[0].codePage, 1252);

    const std::string text = VersionInfoText(info);
    // Each line is searched for with its newline, so nothing may follow the value; the order of
    // the lines is not checked.
    for (const char* line : {"  file version      10.0.0.1055\n", "  product version   10.0.0.1010\n",
                             "  operating system  0x00000004 (32-bit Windows)\n",
                             "String table 040704E4 (language 0x0407, code page 1252)\n",
                             "  FileDescription   Korvan 10.0.0 GER Component\n",
                             "  FileVersion       10.0.0 R1 GER (1055 / 1010)\n",
                             "  ProductName       Korvan\n", "  ProductVersion    10.0.0 R1 GER (1010)\n",
                             "  language 0x0407, code page 1252\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
}

// Node header: length, value length, type; then the key.
Bytes Node(uint16_t length, uint16_t valueLength, uint16_t type, const std::u16string& key)
{
    // The length is written as given and never worked out here, so a test can claim a wrong one.
    Bytes node;
    PutU16(node, length);
    PutU16(node, valueLength);
    PutU16(node, type);
    for (char16_t c : key)
        PutU16(node, c);
    PutU16(node, 0);
    // What follows a key starts at a multiple of 4 bytes. "VS_VERSION_INFO" takes 6 + 30 + 2 = 38
    // bytes and is filled up to 40.
    while (node.size() % 4 != 0)
        node.push_back(0);
    return node;
}

TEST_F(MireloTexts, MalformedVersionBlocksAreRefused)
{
    const auto real = Resource(RSType::Numbered(kRTVersion), 1);
    VersionInfo info;
    std::string error;
    // Every shorter copy: the root no longer fits.
    for (size_t size = 0; size < real.size(); ++size)
        EXPECT_FALSE(ReadVersionInfo(real.first(size), &info, &error)) << size;

    // The root takes 40 bytes, so a length of 60 runs past the block, and 4 is less than the
    // 6-byte header. With "VS", 10 bytes end right after the two letters and shut out the zero.
    // "Other" fits its 20 bytes and fails on its name alone. In the last case the node fits, but a
    // 52-byte value cannot.
    const struct {
        Bytes block;
        const char* reason;
    } cases[] = {
        {Node(60, 0, 0, u"VS_VERSION_INFO"), "a node at byte 0 does not fit its parent"},
        {Node(4, 0, 0, u"VS_VERSION_INFO"), "a node at byte 0 does not fit its parent"},
        {Node(10, 0, 0, u"VS"), "the key of the node at byte 0 has no end"},
        {Node(20, 0, 0, u"Other"), "starts with \"Other\", not \"VS_VERSION_INFO\""},
        {Node(40, 52, 0, u"VS_VERSION_INFO"), "the value of \"VS_VERSION_INFO\" does not fit its node"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ReadVersionInfo(c.block, &info, &error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }

    // A fixed file info without its signature; a child longer than its parent.
    Bytes noSignature = Node(0, 52, 0, u"VS_VERSION_INFO");
    noSignature.resize(noSignature.size() + 52, 0);
    // The length can only be filled in once the value is attached. It is 40 + 52 = 92, which fits
    // the low byte; the high byte is still 0 from Node.
    noSignature[0] = uint8_t(noSignature.size());
    EXPECT_FALSE(ReadVersionInfo(noSignature, &info, &error));
    EXPECT_EQ(error, "the fixed file info lacks its signature 0xFEEF04BD");

    Bytes parent = Node(0, 0, 0, u"VS_VERSION_INFO");
    // This child really takes 36 bytes, which makes the parent 76 bytes long, but it claims 200.
    // It starts right after the parent's 40 bytes, hence "byte 40" in the message.
    const Bytes child = Node(200, 0, 1, u"StringFileInfo");
    parent.insert(parent.end(), child.begin(), child.end());
    parent[0] = uint8_t(parent.size());
    EXPECT_FALSE(ReadVersionInfo(parent, &info, &error));
    EXPECT_EQ(error, "a node at byte 40 does not fit its parent");
}

TEST(StringLists, ReadTextsByTheirCountAndWriteThemOnePerLineInUtf8)
{
    Bytes list;
    PutU32(list, 29);
    // The explicit length keeps the zeros inside the literal: 20 letters and a zero, then 8 bytes
    // ending in the second zero, 29 in all.
    const std::string body = std::string("Anderen Namen w\xE4hlen\0a\r\n\tb\\\x1B\0", 29);
    list.insert(list.end(), body.begin(), body.end());
    list.push_back(0xEE);  // after the counted bytes: not part of the list

    std::vector<std::string> texts;
    std::string error;
    ASSERT_TRUE(ReadStringList(list, &texts, &error)) << error;
    ASSERT_EQ(texts.size(), 2u);
    // Line breaks, tabs, other control characters and the backslash itself are escaped, so each
    // text stays on one line after its number and a tab.
    EXPECT_EQ(StringListText(texts), "1\tAnderen Namen w\xC3\xA4hlen\n2\ta\\r\\n\\tb\\\\\\x1B\n");

    Bytes unterminated = list;
    // Byte 4 + 28 is the last counted one, the zero that ends the second text. The first text
    // keeps its own zero, so the message must name text 2.
    unterminated[4 + 28] = 'x';
    EXPECT_FALSE(ReadStringList(unterminated, &texts, &error));
    EXPECT_EQ(error, "text 2 of the string list has no zero byte");

    Bytes overlong = list;
    // The list holds 29 counted bytes and the extra 0xEE, so 30 follow the count and 31 is one too
    // many.
    overlong[0] = 31;
    EXPECT_FALSE(ReadStringList(overlong, &texts, &error));
    EXPECT_EQ(error, "the string list counts 31 bytes, 30 follow");

    // The count alone takes 4 bytes.
    EXPECT_FALSE(ReadStringList(Bytes(3, 0), &texts, &error));
    EXPECT_EQ(error, "truncated string list: 3 bytes hold no count");
}

}  // namespace
