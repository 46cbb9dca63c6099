// The template library part in FILE 32500: every field at its offset. Container
// subtypes in existing libraries record its identity and inherit its parameters, so
// each byte matters.
#include <string>
#include <vector>

#include "ResourceTestSupport.h"

namespace {

using restest::Bytes;

// One checked stretch of the part. Fields() does not return them in file order, and no two may
// overlap, because the test adds up their lengths to show that no byte was left out.
struct Field {
    size_t offset;  // in the part file
    const char* what;
    std::string bytes;
};

// A section as both its 16-byte table entry and its own 16-byte header give it; the offset counts
// from the start of the part.
struct Section {
    const char* code;
    uint32_t offset;
    uint32_t length;  // with its header
    uint16_t version;
};

// Each section begins where the one before it ends: 288 + 112 = 400, and PARD's 528 + 656 = 1184
// is the end of the part. A length of 16 is a header without content.
const Section kSections[] = {
    {"ANCS", 288, 112, 1}, {"MCRS", 400, 16, 1}, {"3DSC", 416, 16, 0}, {"2DSC", 432, 16, 0},
    {"1DSC", 448, 16, 0},  {"PRSC", 464, 16, 0}, {"UISC", 480, 16, 0}, {"VLSC", 496, 16, 0},
    {"CTXT", 512, 16, 0},  {"PARD", 528, 656, 19},
};

struct Parameter {
    uint32_t type;
    uint32_t flag;        // at record offset 12
    std::string value;    // the 8-byte default
    const char* name;
    uint32_t textOffset;  // from the parameter list header
    uint32_t textLength;
};

// The texts of the last two lie 112 + 400 = 512 bytes into the section, 8 bytes each, and make up
// the 16 zero bytes of "text values". The others have length 0 and still carry the offset 400.
const Parameter kParameters[] = {
    {2, 1, Bytes().Hex("00 00 00 00 00 00 F0 3F"), "A", 400, 0},  // 1.0
    {2, 1, Bytes().Hex("00 00 00 00 00 00 F0 3F"), "B", 400, 0},
    {2, 1, Bytes().Hex("00 00 00 00 00 00 F0 3F"), "ZZYZX", 400, 0},
    {0x8000000D, 1, Bytes().U32(1).U32(0), "KV_show2DHotspotsIn3D", 400, 0},
    {12, 0, Bytes().Zeros(8), "coll_guid", 400, 8},
    {12, 0, Bytes().Zeros(8), "coll_name", 408, 8},
};

constexpr size_t kPard = 528;

std::vector<Field> Fields()
{
    std::vector<Field> fields = {
        {0, "header",
         Bytes().Raw("WW").U16(22).Zeros(32).U32(10).Code("QBYM").Code("QBKV").Code("HEAD")
             .U32(128).U32(160).Zeros(8)},
        {68, "identity", Bytes().Hex("81 77 23 45 89 4C 9A 5F C9 F8 D6 42 AE B5 EA 59")
                             .Hex("27 E2 9A 32 B2 2D 6A 85 01 CD F2 42 AE E7 B0 26")},
        {100, "header tail", Bytes().U32(0x0F073529).Zeros(24)},
        {288 + 16, "ancestry",
         Bytes().U32(1).U32(2).Zeros(24)
             .Hex("3A E3 38 F9 9D 32 36 4A BE 3E 85 E1 26 82 09 96")
             .Hex("C3 D0 BE 6C 8B B0 0F 40 AE C9 96 25 C3 F2 32 1D")
             .Hex("2C 8D 3E 10 30 82 E1 42 95 97 46 F8 4C CE 28 C0")
             .Hex("D3 6B 10 0C BB EE 05 4C A8 8C 62 9C 0D 56 17 BB")},
        {kPard + 16, "parameter prologue",
         Bytes().Raw("WW").U16(19).U16(0).U16(2).Zeros(16).U16(0xFFFF).Zeros(10).U16(0).U16(6)
             .U32(416).U32(128).U32(512).Zeros(44)},
        {kPard + 112, "parameter list header", Bytes().U32(6).U32(19).Zeros(8)},
        {kPard + 512, "text values", Bytes().Zeros(16)},
        {kPard + 528, "descriptions",
         Bytes().Texts({"X Dimension", "Y Dimension", "Z Dimension", "2D Hotspots in 3D zeigen",
                        "GUID des passenden Sammel-Macro", "Name des passenden Sammel-Macro"})
             .Zeros(3)},
    };
    // The table follows the 128-byte header: ten entries of 16 bytes fill 128 to 287, so ANCS can
    // start at 288.
    size_t entry = 128;
    for (const Section& s : kSections) {
        fields.push_back({entry, s.code, Bytes().Code(s.code).U32(s.offset).U32(s.length).U32(0)});
        fields.push_back({s.offset, s.code,
                          Bytes().Code(s.code).Raw("WW").U16(s.version).U32(s.length).U32(0x0012DC00)});
        entry += 16;
    }
    // The records follow the 16-byte list header at 112; six of 64 bytes end at 128 + 384 = 512,
    // where the text values begin.
    size_t record = kPard + 128;
    for (const Parameter& p : kParameters) {
        std::string name(p.name);
        // Pads the name with zero bytes to its fixed 32; a longer one would be cut.
        name.resize(32, '\0');
        fields.push_back({record, p.name,
                          Bytes().U32(p.type).U32(0).U32(0).U32(p.flag).Raw(p.value).Raw(name)
                              .U32(p.textOffset).U32(p.textLength)});
        record += 64;
    }
    return fields;
}

class TemplatePart : public restest::RegisteredResFile {};

TEST_F(TemplatePart, EveryFieldHoldsItsBytes)
{
    const std::string file = Find(RSType::Named("FILE"), 32500);
    ASSERT_EQ(file.size(), 1188u);
    ASSERT_EQ(restest::U32At(file, 0), 1184u);
    // Drops the 4-byte length in front of the part (4 + 1184 = 1188), so that the offsets in
    // Fields() count from the part itself.
    const std::string part = file.substr(4);

    size_t covered = 0;
    for (const Field& f : Fields()) {
        SCOPED_TRACE(std::string(f.what) + " at " + std::to_string(f.offset));
        // Stops here, since substr would throw or return a shorter piece beyond the end.
        ASSERT_LE(f.offset + f.bytes.size(), part.size());
        EXPECT_EQ(part.substr(f.offset, f.bytes.size()), f.bytes);
        covered += f.bytes.size();
    }
    EXPECT_EQ(covered, part.size()) << "some bytes of the part are not checked";
}

}  // namespace
