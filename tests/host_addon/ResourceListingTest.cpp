// The table `korvan addon resources` prints.
#include <algorithm>

#include "AddOnTestSupport.h"
#include "kvhost/addon/ResourceListing.h"

namespace {

using namespace addontest;
using kvhost::addon::ListResources;
using kvhost::addon::ResourceRow;
using kvhost::addon::ResourceTable;
using kvhost::addon::ResourceTypeName;

// Text types go in as Windows-1252 bytes and come out as UTF-8: 0xF6 0xDF becomes C3 B6 C3 9F.
// Numbered types get their standard name, or "#" and the decimal number where there is none.
TEST(ResourceListing, TypesAreNamedByTheirNameOrTheirStandardName)
{
    EXPECT_EQ(ResourceTypeName(RSType::Named("STRS")), "STRS");
    // The literal is split before "e" because a hex escape takes in each hex digit that follows
    // it, and "e" is one.
    EXPECT_EQ(ResourceTypeName(RSType::Named("Gr\xF6\xDF" "e")), "Gr\xC3\xB6\xC3\x9F" "e");
    EXPECT_EQ(ResourceTypeName(RSType::Numbered(kRTBitmap)), "BITMAP");
    EXPECT_EQ(ResourceTypeName(RSType::Numbered(kRTIcon)), "ICON");
    EXPECT_EQ(ResourceTypeName(RSType::Numbered(kRTGroupIcon)), "GROUP_ICON");
    EXPECT_EQ(ResourceTypeName(RSType::Numbered(kRTVersion)), "VERSION");
    EXPECT_EQ(ResourceTypeName(RSType::Numbered(10)), "RCDATA");
    EXPECT_EQ(ResourceTypeName(RSType::Numbered(99)), "#99");
}

TEST(ResourceListing, TableAlignsTypesLeftAndNumbersRight)
{
    // The third row has a text in place of a number and language 0, which still prints as four hex
    // digits. Each column is as wide as its longest entry or its heading: GROUP_ICON gives 10
    // characters, "number" gives 6, and two spaces part the columns.
    const std::vector<ResourceRow> rows = {{"STRS", "32500", 0x0409, 51}, {"GROUP_ICON", "1", 0x0407, 34},
                                           {"HELP", "Hilfe", 0, 1146}};
    EXPECT_EQ(ResourceTable(rows),
              "type        number  language  size\n"
              "STRS         32500  0x0409      51\n"
              "GROUP_ICON       1  0x0407      34\n"
              "HELP         Hilfe  0x0000    1146\n");
}

class MireloListing : public MireloAddOn {};

TEST_F(MireloListing, ListsEveryResourceOfTheAddOnInUSEnglish)
{
    const std::vector<ResourceRow> rows = ListResources(Module());
    // True when at least one row fits, so rows missing from the list below go unnoticed, and a
    // resource that is really empty cannot be asked for by size.
    auto has = [&](const char* type, const char* number, uint32_t size) {
        return std::any_of(rows.begin(), rows.end(), [&](const ResourceRow& row) {
            return row.type == type && row.name == number && (size == 0 || row.size == size);
        });
    };
    // Size 0: any size.
    const struct {
        const char* type;
        const char* number;
        // Known layouts are written as sums. The bitmap is a 40-byte header, 6 colours of 4 bytes
        // and 16 * 8 bytes of pixels, 192 in all; the icon group is a 6-byte header and two
        // 14-byte entries, for icons 1 and 2.
        uint32_t size;
    } expected[] = {
        {"STRS", "32500", 4 + 47},   {"STRS", "32501", 4 + 68}, {"STRS", "32502", 0},
        {"STRS", "32503", 0},        {"STRS", "32505", 0},      {"STRS", "32508", 0},
        {"STRS", "32509", 0},        {"STRS", "32510", 4 + 74}, {"STRS", "18000", 0},
        {"QBDG", "32501", 166},      {"DLGH", "32501", 0},      {"MDID", "32500", 12},
        {"MNUM", "18000", 20},       {"BITMAP", "32501", 40 + 6 * 4 + 16 * 8},
        {"ICON", "1", 0},            {"ICON", "2", 0},          {"GROUP_ICON", "1", 6 + 2 * 14},
        {"VERSION", "1", 0},         {"FLDR", "128", 4 + 266},  {"FILE", "32500", 0},
    };
    for (const auto& e : expected)
        EXPECT_TRUE(has(e.type, e.number, e.size)) << e.type << " " << e.number;
    // Covers the rows that the list above leaves out as well.
    for (const ResourceRow& row : rows)
        EXPECT_EQ(row.language, kRSLangEnUS) << row.type << " " << row.name;

    const std::string table = ResourceTable(rows);
    EXPECT_EQ(table.substr(0, table.find('\n')), "type        number  language  size");
    // The newline in front ties the match to the start of a row; 192 is the bitmap size worked out
    // above.
    EXPECT_NE(table.find("\nBITMAP       32501  0x0409     192\n"), std::string::npos) << table;
}

}  // namespace
