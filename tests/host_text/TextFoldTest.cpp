// Names compared as the host compares file and parameter names: letter case aside,
// also of the Windows-1252 letters with accents and umlauts, but letter by letter ("ß"
// is no "ss").
#include <gtest/gtest.h>

#include <string>

#include "kvhost/text/TextFold.h"

namespace kvhost {
namespace {

TEST(TextFold, FoldsEveryWindows1252LetterAndLeavesTheRest)
{
    EXPECT_EQ(FoldCase("Regal-SAMMLUNG.QBM"), "regal-sammlung.qbm");
    // Ä Ö Ü À É Ñ Š Œ Ž Ÿ; ß, × and ÷ have no other case; digits and signs stay.
    EXPECT_EQ(FoldCase("\xC4\xD6\xDC\xC0\xC9\xD1\x8A\x8C\x8E\x9F"), "\xE4\xF6\xFC\xE0\xE9\xF1\x9A\x9C\x9E\xFF");
    EXPECT_EQ(FoldCase("\xDF\xD7\xF7 0-9_[]@`{}"), "\xDF\xD7\xF7 0-9_[]@`{}");
}

struct NamePair {
    const char* a;
    const char* b;
    bool equal;
};

TEST(TextFold, EqualIgnoringCaseComparesLetterByLetter)
{
    const NamePair pairs[] = {
        {"Schrank Wei\xDF.qbm", "SCHRANK WEI\xDF.QBM", true},
        {"\xC4nderung", "\xE4NDERUNG", true},
        {"coll_guid", "COLL_GUID", true},
        {"Stra\xDF" "e", "Strasse", false},      // ß is one letter, not two
        {"Regal.qbm", "Regal.qbm ", false},      // a trailing blank is part of the name
        {"Regal.qbm", "Regal.qbn", false},
        {"", "", true},
    };
    for (const NamePair& pair : pairs) {
        EXPECT_EQ(EqualIgnoringCase(pair.a, pair.b), pair.equal) << pair.a << " / " << pair.b;
        EXPECT_EQ(EqualIgnoringCase(pair.b, pair.a), pair.equal) << pair.b << " / " << pair.a;
    }
}

} // namespace
} // namespace kvhost
