// Texts for a terminal: measured in the cells they take, and made harmless.
#include <gtest/gtest.h>

#include "kvplatform/TerminalText.h"

namespace {

TEST(TerminalTextTest, WidthCountsTheCellsATerminalGivesEachCharacter)
{
    struct Case {
        const char* utf8;
        size_t cells;
    } cases[] = {
        {"", 0},
        {"Regal", 5},
        {"Schrank Weiß", 12},           // two bytes, one cell
        {"Spu\xCC\x88lenschrank", 13},  // u and a combining diaeresis: one cell
        {"家具/Tisch", 10},              // wide characters: two cells each
        {"Tür\xE2\x80\x8B", 3},         // a zero-width space
        {"\xFF", 1},                    // a byte that is no UTF-8 still takes its cell
    };
    for (const Case& c : cases)
        EXPECT_EQ(KV::TerminalWidth(c.utf8), c.cells) << c.utf8;
    EXPECT_EQ(KV::PadToWidth("家具", 6), "家具  ");
    EXPECT_EQ(KV::PadToWidth("Schrank Weiß", 4), "Schrank Weiß");
}

TEST(TerminalTextTest, AUtf8TextCannotSteerTheTerminal)
{
    EXPECT_EQ(KV::Utf8ForTerminal("Neu/\x1B[2JTür\tx\xC2\x9B" "y\xFF"), "Neu/?[2JTür?x?y?");
    EXPECT_EQ(KV::Utf8ForTerminal("家具/Tisch.qbm"), "家具/Tisch.qbm");
}

} // namespace
