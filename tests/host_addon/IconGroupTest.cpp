// Icon directories of icon group resources, and the .ico files built from them.
#include "AddOnTestSupport.h"
#include "kvhost/addon/IconGroup.h"

namespace {

using namespace addontest;
using kvhost::addon::IconGroupEntry;
using kvhost::addon::IcoFile;
using kvhost::addon::ReadIconGroup;

// A directory header, then `count` 14-byte entries of icons numbered from 1.
Bytes Group(uint16_t reserved, uint16_t type, uint16_t count, size_t entries)
{
    // The count in the header and the number of entries really appended are separate, so a test
    // can make a directory that promises more than it holds.
    Bytes group;
    PutU16(group, reserved);
    PutU16(group, type);
    PutU16(group, count);
    for (size_t i = 0; i < entries; ++i) {
        Append(group, {16, 16, 0, 0});
        PutU16(group, 1);
        PutU16(group, 32);
        PutU32(group, 1000);
        // Numbers count from 1, so the second entry names icon 2.
        PutU16(group, uint16_t(i + 1));
    }
    return group;
}

TEST(IconGroup, MalformedDirectoriesAreRefusedWithTheReason)
{
    // In the last case three entries need 6 + 3 x 14 = 48 bytes, while two make only 34.
    const struct {
        Bytes group;
        const char* reason;
    } cases[] = {
        {Bytes(5, 0), "truncated icon directory: 5 bytes"},
        {Group(0, 2, 1, 1), "not an icon directory (header values 0, 2)"},
        {Group(1, 1, 1, 1), "not an icon directory (header values 1, 1)"},
        {Group(0, 1, 0, 0), "the icon directory lists no image"},
        {Group(0, 1, 3, 2), "truncated icon directory: 3 entries need 48 bytes, it has 34"},
    };
    for (const auto& c : cases) {
        std::vector<IconGroupEntry> entries;
        std::string error;
        EXPECT_FALSE(ReadIconGroup(c.group, &entries, &error)) << c.reason;
        // Compared whole, so the numbers in the message count too.
        EXPECT_EQ(error, c.reason);
    }
}

TEST(IconGroup, IcoFilePointsEachEntryAtItsPicture)
{
    std::vector<IconGroupEntry> entries;
    std::string error;
    ASSERT_TRUE(ReadIconGroup(Group(0, 1, 2, 2), &entries, &error)) << error;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].iconNumber, 2);
    EXPECT_EQ(entries[1].bitCount, 32);

    // Different lengths and fill bytes, so that swapped pictures or offsets would show.
    const Bytes first(5, 0xAA), second(3, 0xBB);
    const Bytes ico = IcoFile(entries, {first, second});
    ASSERT_EQ(ico.size(), 6u + 2 * 16 + 5 + 3);
    EXPECT_EQ(U16At(ico, 0), 0);
    EXPECT_EQ(U16At(ico, 2), 1);
    EXPECT_EQ(U16At(ico, 4), 2);
    // Entries: width, height, colours, reserved, planes, bits, size (the picture's, not
    // the group's 1000), offset.
    EXPECT_EQ(ico[6], 16);
    EXPECT_EQ(U16At(ico, 6 + 4), 1);
    EXPECT_EQ(U16At(ico, 6 + 6), 32);
    EXPECT_EQ(U32At(ico, 6 + 8), 5u);
    // The pictures follow the header and both entries: 6 + 2 x 16 = 38.
    EXPECT_EQ(U32At(ico, 6 + 12), 38u);
    // The second entry starts at 6 + 16 = 22. Its picture begins right after the 5 bytes of the
    // first, at 43, with no padding between them.
    EXPECT_EQ(U32At(ico, 22 + 8), 3u);
    EXPECT_EQ(U32At(ico, 22 + 12), 43u);
    EXPECT_EQ(ico[38], 0xAA);
    EXPECT_EQ(ico[43], 0xBB);
}

}  // namespace
