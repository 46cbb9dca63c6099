// Reading and writing library part files: the template, round trips, refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "TemplateBytes.h"
#include "korvan/sdk/FourCC.h"
#include "kvhost/part/LibPartFile.h"
#include "kvhost/system/FileSystem.h"

namespace kvhost {
namespace {

using Bytes = std::vector<uint8_t>;

// Overwrites four bytes, lowest first: 5000 (0x1388) becomes 88 13 00 00. The at() throws when an
// offset lies past the end, so a wrong offset in a test cannot write outside the buffer.
void PutU32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.at(at + i) = uint8_t(v >> (8 * i));
}

// Decodes bytes that the test expects to be sound. ASSERT_TRUE cannot be used in a function that
// returns a value, so after a failure the test is marked failed but goes on with whatever part the
// decoder left.
LibPartFile ReadOrFail(const Bytes& bytes)
{
    LibPartFile part;
    std::string error;
    EXPECT_TRUE(DecodeLibPartFile(bytes, "Mirelo-Vorlage.qbm", &part, &error)) << error;
    return part;
}

// Pins the decoded template to literal values, so that an encoder and a decoder which are wrong in
// the same way cannot pass by agreeing with each other.
TEST(LibPartFile, TemplateReadsWithItsIdentityParentAndParameters)
{
    const LibPartFile part = ReadOrFail(TemplateBytes());
    EXPECT_EQ(UnIDText(part.unID), "{45237781-4C89-5F9A-C9F8-D642AEB5EA59}-{329AE227-2DB2-856A-01CD-F242AEE7B026}");
    EXPECT_EQ(UnIDText(part.unID).size(), kUnIDTextLength);
    // Asserted rather than expected, because the next lines dereference the parent and index the
    // second ancestor.
    ASSERT_EQ(part.Ancestors().size(), 2u);
    EXPECT_EQ(UnIDText(*part.ParentUnID()),
              "{F938E33A-329D-4A36-BE3E-85E126820996}-{6CBED0C3-B08B-400F-AEC9-9625C3F2321D}");
    EXPECT_EQ(UnIDText(part.Ancestors()[1]),
              "{103E8D2C-8230-42E1-9597-46F84CCE28C0}-{0C106BD3-EEBB-4C05-A88C-629C0D5617BB}");
    ASSERT_EQ(part.sections.size(), 10u);
    EXPECT_EQ(part.sections[9].code, kvsdk::kSectParameters);
    EXPECT_EQ(part.sections[1].version, 1);  // 'MCRS'
    EXPECT_TRUE(part.Find(kvsdk::kSect2DScript)->content.empty());

    ParamSection params;
    std::string error;
    ASSERT_TRUE(DecodeParamSection(part.Find(kvsdk::kSectParameters)->content, &params, &error)) << error;
    // Which field counts depends on the kind: length for a length, flag for a flag. A text
    // parameter must be empty here, so the table has no column for it.
    struct Expected {
        const char* name;
        uint32_t kind;
        double length;
        int32_t flag;
        const char* description;
    };
    const Expected expected[] = {
        {"A", kParamLength, 1.0, 0, "X Dimension"},
        {"B", kParamLength, 1.0, 0, "Y Dimension"},
        {"ZZYZX", kParamLength, 1.0, 0, "Z Dimension"},
        {"KV_show2DHotspotsIn3D", kParamFlag, 0, 1, "2D Hotspots in 3D zeigen"},
        {"coll_guid", kParamText, 0, 0, "GUID des passenden Sammel-Macro"},
        {"coll_name", kParamText, 0, 0, "Name des passenden Sammel-Macro"},
    };
    ASSERT_EQ(params.params.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        const PartParam& p = params.params[i];
        SCOPED_TRACE(p.name);
        EXPECT_EQ(p.name, expected[i].name);
        EXPECT_EQ(p.Kind(), expected[i].kind);
        EXPECT_EQ(p.description, expected[i].description);
        if (p.Kind() == kParamLength) {
            EXPECT_EQ(p.length, expected[i].length);
        } else if (p.Kind() == kParamFlag) {
            EXPECT_EQ(p.flag, expected[i].flag);
        } else {
            EXPECT_EQ(p.text, "");
        }
    }
    // The stored type code has its top bit set, yet Kind() gave kParamFlag above: the kind is only
    // a part of the code, and the rest must be kept for writing back.
    EXPECT_EQ(params.params[3].typeCode, 0x8000000Du);
}

// Checks the encoders at two levels. The sections hold their content as raw bytes, so an equal
// file alone does not show that the parameter and ancestry encoders work; these are compared with
// their section's content separately.
TEST(LibPartFile, TemplateWritesBackByteForByte)
{
    const Bytes bytes = TemplateBytes();
    const LibPartFile part = ReadOrFail(bytes);
    EXPECT_EQ(EncodeLibPartFile(part), bytes);

    ParamSection params;
    std::string error;
    const PartSection& pard = *part.Find(kvsdk::kSectParameters);
    ASSERT_TRUE(DecodeParamSection(pard.content, &params, &error));
    EXPECT_EQ(EncodeParamSection(params), pard.content);
    EXPECT_EQ(EncodeAncestry(part.Ancestors()), part.Find(kvsdk::kSectAncestry)->content);
}

// Guards against the two copies of the template drifting apart: the file among the module's
// resources and the bytes the tests build. The path is joined by literal concatenation, so
// MIRELO_SOURCE_DIR must be defined as a quoted string.
TEST(LibPartFile, TheModulesTemplateFileIsTheOneOfTheTables)
{
    Bytes file;
    std::string error;
    ASSERT_TRUE(ReadWholeFile(MIRELO_SOURCE_DIR "/mirelo/resources/Mirelo-Vorlage.qbm", &file, &error)) << error;
    EXPECT_EQ(file, TemplateBytes());
}

// Edits one thing of each sort (identity, ancestry, script text, a section of unknown code, a
// reserved header byte) and expects all of them back, so a part loses nothing by being rewritten.
TEST(LibPartFile, EditedPartReadsBackTheSame)
{
    LibPartFile part = ReadOrFail(TemplateBytes());
    part.unID = NewUnID();
    const UnID parent = NewUnID();
    part.SetAncestors({parent});
    part.Find(kvsdk::kSect2DScript)->content = {'l', 'i', 'n', 'e', '\r', '\n', 0, 0};
    // Every field gets a value of its own, so a dropped or swapped word shows up in the comparison
    // after reading back.
    PartSection unknown;
    unknown.code = kvsdk::FourCC("XTRA");
    unknown.version = 7;
    unknown.tailWord = 0x12345678;
    unknown.entryWord = 0xDEADBEEF;
    unknown.content = {1, 2, 3};
    part.Put(unknown);
    part.headerReserved[5] = 0x42;

    const Bytes written = EncodeLibPartFile(part);
    const LibPartFile back = ReadOrFail(written);
    EXPECT_EQ(back.unID, part.unID);
    EXPECT_EQ(back.ParentUnID(), parent);
    // The template's ten sections and the new one. Put appends a section whose code is not there
    // yet, which is why back() finds it.
    ASSERT_EQ(back.sections.size(), 11u);
    const PartSection& kept = back.sections.back();
    EXPECT_EQ(kept.code, unknown.code);
    EXPECT_EQ(kept.version, 7);
    EXPECT_EQ(kept.tailWord, 0x12345678u);
    EXPECT_EQ(kept.entryWord, 0xDEADBEEFu);
    EXPECT_EQ(kept.content, unknown.content);
    EXPECT_EQ(back.headerReserved[5], 0x42);
    EXPECT_EQ(EncodeLibPartFile(back), written);
}

TEST(ParamSection, EveryKindRoundTripsAndTextsArePadded)
{
    ParamSection params;
    // Returns a reference into the vector so that a call can set the value in the same statement.
    // The next add may reallocate the vector and leave the reference dangling; "other" below is
    // kept only because it is the last one added.
    auto add = [&](const char* name, uint32_t type, const char* description) -> PartParam& {
        PartParam p;
        p.name = name;
        p.typeCode = type;
        p.description = description;
        params.params.push_back(p);
        return params.params.back();
    };
    add("len", kParamLength, "L\xE4nge").length = -2.5;
    add("seven", kParamText, "").text = "abcdefg";   // 7 + zero: 8 bytes
    add("eight", kParamText, "").text = "abcdefgh";  // 8 + zero: 16 bytes
    add("empty", kParamText, "d");
    add("on", kParamFlag, "").flag = 1;
    // A kind the decoder does not interpret: its record bytes and its value must travel through
    // raw.
    PartParam& other = add("material", 0x0F, "other kind");
    other.raw.fill(0xAB);
    other.word12 = 3;
    other.rawValue = {9, 8, 7};

    const Bytes content = EncodeParamSection(params);
    ParamSection back;
    std::string error;
    ASSERT_TRUE(DecodeParamSection(content, &back, &error)) << error;
    ASSERT_EQ(back.params.size(), params.params.size());
    EXPECT_EQ(back.params[0].length, -2.5);
    EXPECT_EQ(back.params[0].description, "L\xE4nge");
    EXPECT_EQ(back.params[1].text, "abcdefg");
    EXPECT_EQ(back.params[2].text, "abcdefgh");
    EXPECT_EQ(back.params[3].text, "");
    EXPECT_EQ(back.params[4].flag, 1);
    EXPECT_EQ(back.params[5].rawValue, other.rawValue);
    EXPECT_EQ(back.params[5].raw[20], 0xAB);  // an undecoded record passes through
    EXPECT_EQ(EncodeParamSection(back), content);

    // Values: 8 + 16 + 8 bytes of text, then the three raw bytes.
    const size_t listHeader = 96, records = listHeader + 16;
    // Reads a little-endian word of the written section, so that the layout is checked without
    // help from the decoder.
    auto u32 = [&](size_t at) { return uint32_t(content[at] | content[at + 1] << 8 | content[at + 2] << 16 | content[at + 3] << 24); };
    // Value offsets count from the end of the 96-byte list header: 16 bytes, then six records of
    // 64, give 400. In a record the value's offset stands at 56 and its length at 60. The length
    // and flag parameters add no value bytes, so "seven" starts at 400, "eight" at 408, "empty" at
    // 424 and "material" at 432.
    const uint32_t valuesBegin = 16 + 64 * 6;
    EXPECT_EQ(u32(records + 64 * 1 + 56), valuesBegin);
    EXPECT_EQ(u32(records + 64 * 1 + 60), 8u);
    EXPECT_EQ(u32(records + 64 * 2 + 56), valuesBegin + 8);
    EXPECT_EQ(u32(records + 64 * 2 + 60), 16u);
    EXPECT_EQ(u32(records + 64 * 3 + 60), 8u);
    EXPECT_EQ(u32(records + 64 * 5 + 56), valuesBegin + 32);
    EXPECT_EQ(u32(records + 64 * 5 + 60), 3u);
    EXPECT_EQ(u32(40), valuesBegin + 35);               // descriptions follow the values
    EXPECT_EQ(u32(44), 128u);                            // padded to a multiple of 128
    // This one offset includes the 16-byte section header, which is not part of the content: 16 +
    // 96 + 400 = 512.
    EXPECT_EQ(u32(48), 16 + listHeader + valuesBegin);  // the values, from the section start
    EXPECT_EQ(content.size(), listHeader + valuesBegin + 35 + 128);
}

// The host's parameter records, which carry a container type's parameters into a saved
// component, hold a description of 255 characters: a longer one is refused, never cut.
TEST(ParamSection, ADescriptionLongerThanTheRecordsHoldIsRefused)
{
    // Tries both sides of the limit. The encoder writes either length; it is the decoder that
    // refuses 256, naming the parameter by its one-based number and its name.
    for (const size_t length : {size_t(255), size_t(256)}) {
        SCOPED_TRACE(length);
        ParamSection params;
        PartParam& p = params.params.emplace_back();
        p.name = "A";
        p.description = std::string(length, 'x');
        ParamSection back;
        std::string error;
        EXPECT_EQ(DecodeParamSection(EncodeParamSection(params), &back, &error), length == 255) << error;
        if (length > 255) {
            EXPECT_NE(error.find("parameter 1 'A': its description is longer than 255 characters"), std::string::npos)
                << error;
        }
    }
}

TEST(ParamSection, NoParametersMakesTheBareLayout)
{
    const Bytes content = EncodeParamSection(ParamSection{});
    // The 96-byte list header and the 16 bytes before the records. With no descriptions there is
    // no 128-byte text block either.
    EXPECT_EQ(content.size(), 112u);
    ParamSection back;
    std::string error;
    ASSERT_TRUE(DecodeParamSection(content, &back, &error)) << error;
    EXPECT_TRUE(back.params.empty());
}

// Offsets in the template: the section table at 128, 'ANCS' at 288, 'PARD' at 528.
constexpr size_t kAncs = 288, kPard = 528, kRec = kPard + 128;

// One way to spoil the template and a piece of the message it must produce. The damage works in
// place and may also shorten the file.
struct Malformed {
    const char* what;
    std::function<void(Bytes&)> damage;
    const char* message;
};

TEST(LibPartFile, MalformedFilesAreRefusedWithTheirFault)
{
    // Header words used here: the section count at 36, the table's offset at 52. A table entry has
    // 16 bytes, with the offset at 4 and the length at 8; eleven entries would need 176 bytes, but
    // the table has 160. The huge values probe 32-bit sums: offset 288 plus length 0xFFFFFFF8
    // would wrap to 280 and seem to lie inside the file.
    const Malformed cases[] = {
        {"truncated header", [](Bytes& b) { b.resize(100); }, "truncated: 100 bytes, the header alone takes 128"},
        {"truncated table", [](Bytes& b) { b.resize(200); }, "truncated: the section table (offset 128, 160 bytes) lies outside"},
        {"truncated section", [](Bytes& b) { b.resize(600); },
         "section 'PARD' (offset 528, 656 bytes) lies outside the file of 600 bytes"},
        {"byte-order mark", [](Bytes& b) { b[1] = 'X'; }, "wrong byte-order mark: the file does not begin with \"WW\""},
        {"no table entry", [](Bytes& b) { b[48] = 'X'; }, "('HEAD' missing)"},
        {"count too large", [](Bytes& b) { PutU32(b, 36, 11); }, "the section count 11 does not fit the section table of 160 bytes"},
        {"count huge", [](Bytes& b) { PutU32(b, 36, 0xFFFFFFFF); }, "the section count 4294967295 does not fit"},
        {"table outside", [](Bytes& b) { PutU32(b, 52, 0xFFFFFFF0); }, "the section table (offset 4294967280, 160 bytes) lies outside"},
        {"table over header", [](Bytes& b) { PutU32(b, 52, 64); }, "overlaps the header"},
        {"section outside", [](Bytes& b) { PutU32(b, 128 + 4, 5000); },
         "section 'ANCS' (offset 5000, 112 bytes) lies outside the file of 1184 bytes"},
        {"section length wraps", [](Bytes& b) { PutU32(b, 128 + 8, 0xFFFFFFF8); }, "section 'ANCS' (offset 288, 4294967288 bytes) lies outside"},
        {"section too short", [](Bytes& b) { PutU32(b, 128 + 16 + 8, 8); }, "section 'MCRS' is shorter (8 bytes) than its 16-byte header"},
        {"section code", [](Bytes& b) { b[kAncs] = 'X'; }, "the section at offset 288 is 'ANCX', the section table says 'ANCS'"},
        {"section byte-order mark", [](Bytes& b) { b[kAncs + 4] = 'V'; }, "section 'ANCS': wrong byte-order mark in its header"},
        {"section length", [](Bytes& b) { PutU32(b, kAncs + 8, 111); }, "section 'ANCS': its header gives 111 bytes, the section table 112"},
        {"sections overlap",
         [](Bytes& b) {
             // Copies code, offset and length, 12 of the entry's 16 bytes. The code has to go
             // along: otherwise the mismatch between table and section header would be reported
             // before the overlap.
             for (int i = 0; i < 12; ++i)
                 b[128 + 32 + i] = b[128 + 16 + i];  // '3DSC' entry repeats 'MCRS'
         },
         "section 'MCRS' (offset 400, 16 bytes) overlaps section 'MCRS'"},
        {"ancestor count", [](Bytes& b) { PutU32(b, kAncs + 20, 3); }, "section 'ANCS': the ancestor count does not fit its 112 bytes"},
        {"ancestor count huge", [](Bytes& b) { PutU32(b, kAncs + 20, 0x08000000); }, "the ancestor count does not fit"},
        {"parameter counts", [](Bytes& b) { b[kPard + 54] = 7; }, "section 'PARD': the parameter counts disagree (7 in the section header, 6 in the parameter list)"},
        {"parameter count",
         [](Bytes& b) {
             // Both counts are raised together, or the check that they agree would refuse the file
             // first. 100 records of 64 bytes need 6400 bytes.
             b[kPard + 54] = 100;
             PutU32(b, kPard + 112, 100);
         },
         "section 'PARD': 100 parameters do not fit the section of 656 bytes"},
        {"descriptions outside", [](Bytes& b) { PutU32(b, kPard + 60, 5000); },
         "section 'PARD': the description texts (offset 528, 5000 bytes) lie outside the section"},
        {"descriptions short", [](Bytes& b) { PutU32(b, kPard + 60, 20); },
         "section 'PARD': the description texts end before the description of parameter 2 'B'"},
        {"name without end", [](Bytes& b) { std::memset(&b[kRec + 24], 'A', 32); },
         "section 'PARD': parameter 1: its name has no end within its 32 bytes"},
        {"value outside", [](Bytes& b) { PutU32(b, kRec + 5 * 64 + 56, 0xFFFFFF00); },
         "section 'PARD': parameter 6 'coll_name': its value (offset 4294967152, 8 bytes) lies outside the section"},
        {"text without end", [](Bytes& b) { std::memset(&b[kPard + 512], 'x', 8); },
         "section 'PARD': parameter 5 'coll_guid': its text value has no end within its 8 bytes"},
    };
    // Each case starts from a fresh template, so damages do not add up.
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = TemplateBytes();
        c.damage(bytes);
        LibPartFile part;
        // A marker value: if the decoder wrote to its output before it had checked everything, the
        // 99 would be gone after the refusal.
        part.formatVersion = 99;
        std::string error;
        EXPECT_FALSE(DecodeLibPartFile(bytes, "lib/Kaputt.qbm", &part, &error));
        // rfind with position 0 matches only at the start, so this asks that the message begin
        // with the file's name.
        EXPECT_EQ(error.rfind("lib/Kaputt.qbm: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(part.formatVersion, 99) << "a refused file leaves the part alone";
    }
}

// Whatever the damage, the reader stays inside the file and what it accepts writes and
// reads back to the same part.
TEST(LibPartFile, DamagedFilesNeverReadOutOfBounds)
{
    const Bytes original = TemplateBytes();
    // A fixed seed, and std::mt19937 yields the same sequence on every platform, so a failing
    // round can be repeated.
    std::mt19937 random(4711);
    // Tries every prefix from the empty file to the whole one. Only the full length may be
    // accepted, as the last section, 528 + 656 = 1184, ends exactly at the end of the file.
    for (size_t length = 0; length <= original.size(); ++length) {
        LibPartFile part;
        std::string error;
        const Bytes cut(original.begin(), original.begin() + ptrdiff_t(length));
        EXPECT_EQ(DecodeLibPartFile(cut, "cut.qbm", &part, &error), length == original.size()) << length;
    }
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes = original;
        // One to four bytes change. A new byte may equal the old one or hit a place the format
        // leaves free, so both acceptance and refusal are valid outcomes.
        const int changes = 1 + int(random() % 4);
        for (int i = 0; i < changes; ++i)
            bytes[random() % bytes.size()] = uint8_t(random());
        LibPartFile part;
        std::string error;
        if (!DecodeLibPartFile(bytes, "damaged.qbm", &part, &error))
            continue;
        // The result is not compared with the damaged bytes. What must hold is that a rewritten
        // file is accepted and that writing it a second time gives the same bytes.
        const Bytes written = EncodeLibPartFile(part);
        LibPartFile back;
        ASSERT_TRUE(DecodeLibPartFile(written, "rewritten.qbm", &back, &error)) << error;
        EXPECT_EQ(EncodeLibPartFile(back), written);
    }
}

TEST(UnIDText, ParsesWhatItPrints)
{
    const UnID id = NewUnID();
    UnID back;
    ASSERT_TRUE(ParseUnIDText(UnIDText(id), &back));
    EXPECT_EQ(back, id);
    EXPECT_NE(NewUnID(), id);

    Identity one;
    // Lower-case digits are accepted. The first groups are stored lowest byte first: 45237781
    // becomes 81 77 23 45 and 4c89 becomes 89 4C, so byte 0 is 81 and byte 5 is 4C.
    ASSERT_TRUE(ParseIdentityText("{45237781-4c89-5f9a-c9f8-d642aeb5ea59}", &one));
    EXPECT_EQ(one[0], 0x81);
    EXPECT_EQ(one[5], 0x4C);
    // In turn: empty, closing brace missing, no braces, a digit that is not hexadecimal, a dash in
    // the wrong place, and a blank after the end. The text must match as a whole.
    for (const char* bad : {"", "{45237781-4C89-5F9A-C9F8-D642AEB5EA59", "45237781-4C89-5F9A-C9F8-D642AEB5EA59",
                            "{45237781-4C89-5F9A-C9F8-D642AEB5EA5G}", "{45237781-4C895-F9A-C9F8-D642AEB5EA59}",
                            "{45237781-4C89-5F9A-C9F8-D642AEB5EA59} "})
        EXPECT_FALSE(ParseIdentityText(bad, &one)) << bad;
    // A single identity is not enough: a UnID's text is two of them joined by a dash.
    EXPECT_FALSE(ParseUnIDText("{45237781-4C89-5F9A-C9F8-D642AEB5EA59}", &back));
}

} // namespace
} // namespace kvhost
