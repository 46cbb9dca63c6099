/*
 * Checks text helpers for Windows-1252: comparing and searching with or without case, copying into
 * buffers of limited size, and converting to and from UTF-8 and UTF-16. The pieces build on each
 * other: the search is measured against a plain scan made of the comparison, so a fault in
 * comparing can show up in the search test too. A length of -1 stands for the whole text
 * throughout.
 */
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "kvplatform/Texts.h"
#include "kvplatform/UniString.h"

namespace {

// One pair serves both modes: the flag gives the answer without case, and strcmp gives the exact
// one.
struct CasePair {
    const char* a;
    const char* b;
    bool equalIgnoringCase;
};

// Upper/lower partners of Windows-1252 and bytes that only look alike.
const CasePair kCasePairs[] = {
    {"coll_GUID", "COLL_guid", true},
    {"\xC4pfel", "\xE4PFEL", true},                   // Ä / ä
    {"\xC0\xC9\xD6\xDE", "\xE0\xE9\xF6\xFE", true},  // À É Ö Þ
    {"\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF", true},  // Š Œ Ž Ÿ
    {"\xD7", "\xF7", false},                          // × and ÷ are no letters
    {"\xDF", "\xFF", false},                          // ß has no upper-case partner here
    {"\xC4", "A", false},
    {"abc", "abcd", false},
    {"", "", true},
};

TEST(TextsTest, CompareFoldsWindows1252LettersInCaseModeZero)
{
    for (const CasePair& pair : kCasePairs) {
        SCOPED_TRACE(std::string(pair.a) + " / " + pair.b);
        EXPECT_EQ(CHCompareTexts(pair.a, -1, pair.b, -1, kCHIgnoreCase, 0) == 0, pair.equalIgnoringCase);
        // Swapping the two sides must not change the answer.
        EXPECT_EQ(CHCompareTexts(pair.b, -1, pair.a, -1, kCHIgnoreCase, 0) == 0, pair.equalIgnoringCase);
        const bool identical = std::strcmp(pair.a, pair.b) == 0;
        EXPECT_EQ(CHCompareASCII(pair.a, pair.b, kCHExact) == 0, identical);
    }
}

TEST(TextsTest, CompareOrdersLikeStrcmpOfTheFoldedTexts)
{
    // Without folding the order would be reversed, as a small "a" is greater than a capital "A".
    EXPECT_LT(CHCompareTexts("abc", -1, "ABD", -1, kCHIgnoreCase, 0), 0);
    EXPECT_GT(CHCompareTexts("abc", -1, "AB", -1, kCHIgnoreCase, 0), 0);
    EXPECT_LT(CHCompareASCII("Abc", "abc", kCHExact), 0);
    // \xE4 is 228 and z is 122; as a signed char it would be -28 and sort first.
    EXPECT_GT(CHCompareASCII("\xE4", "z", kCHExact), 0) << "bytes compare unsigned";
    // The fourth letters differ but lie beyond the given length of 3.
    EXPECT_EQ(CHCompareTexts("abcX", 3, "ABCY", 3, kCHIgnoreCase, 0), 0) << "explicit lengths";
}

TEST(TextsTest, SearchFindsTheFirstOccurrenceIgnoringCase)
{
    const char* text = "Das Macro \xFC" "berschreiben: [MACRO_CALL x MACRO_CALL] [macro_call";
    EXPECT_EQ(CHSearchSubstring("[MACRO_CALL", text, -1, kCHExact, 0), std::strstr(text, "[MACRO_CALL"));
    EXPECT_EQ(CHSearchSubstring("[macro_call", text, -1, kCHIgnoreCase, 0), std::strstr(text, "[MACRO_CALL"));
    // "Das Macro " takes 10 bytes, so the umlaut stands at offset 10.
    EXPECT_EQ(CHSearchSubstring("\xDC" "BER", text, -1, kCHIgnoreCase, 0), text + 10);
    EXPECT_EQ(CHSearchSubstring("\xDC" "BER", text, -1, kCHExact, 0), nullptr);
    EXPECT_EQ(CHSearchSubstring("", text, -1, kCHExact, 0), text);
    // The word covers bytes 4 to 8, so a limit of 8 cuts off its last letter and 9 is the least
    // that finds it.
    EXPECT_EQ(CHSearchSubstring("Macro", text, 8, kCHExact, 0), nullptr) << "only the first 8 bytes";
    EXPECT_EQ(CHSearchSubstring("Macro", text, 9, kCHExact, 0), text + 4);
}

// The search agrees with a plain scan on texts full of near-matches.
TEST(TextsTest, SearchAgreesWithAPlainScan)
{
    // The fixed seed repeats the same texts in each run, so a failure can be reproduced.
    std::mt19937 random(7);
    // Few letters, two of them in both cases, make partial matches frequent.
    const char alphabet[] = {'a', 'A', 'b', '\xC4', '\xE4'};
    auto randomText = [&](size_t maxLength) {
        std::string s(random() % (maxLength + 1), 'a');
        for (char& c : s)
            c = alphabet[random() % sizeof(alphabet)];
        return s;
    };
    auto plainScan = [](const std::string& pattern, const std::string& text, int caseMode) -> long {
        // Adding on the left avoids subtracting sizes, which would wrap round for a pattern longer
        // than the text.
        for (size_t i = 0; i + pattern.size() <= text.size(); ++i)
            if (CHCompareTexts(text.c_str() + i, int32_t(pattern.size()), pattern.c_str(),
                               int32_t(pattern.size()), caseMode, 0) == 0)
                return long(i);
        return -1;
    };
    for (int round = 0; round < 3000; ++round) {
        const std::string text = randomText(24);
        const std::string pattern = randomText(5);
        for (int caseMode : {kCHIgnoreCase, kCHExact}) {
            const char* found = CHSearchSubstring(pattern.c_str(), text.c_str(), -1, caseMode, 0);
            const long expected = pattern.empty() ? 0 : plainScan(pattern, text, caseMode);
            // ASSERT stops at the first mismatch; otherwise one fault could print up to 6000
            // failures.
            ASSERT_EQ(found ? long(found - text.c_str()) : -1, expected) << pattern << " in " << text;
        }
    }
}

TEST(TextsTest, BoundedCopyNeverWritesPastTheBuffer)
{
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    // The size includes the terminating zero, so 5 leaves room for 4 characters, and the return
    // value counts those without the zero.
    EXPECT_EQ(CHCopyBounded("Bestandteil", buffer, 5), 4);
    EXPECT_STREQ(buffer, "Best");
    EXPECT_EQ(buffer[5], '#');

    EXPECT_EQ(CHCopyBounded("abc", buffer, 1), 0);
    EXPECT_STREQ(buffer, "");
    // The earlier "Best" is still there behind the new terminator.
    EXPECT_EQ(buffer[1], 'e') << "left alone";
    EXPECT_EQ(CHCopyBounded("abc", buffer, 0), 0);
    EXPECT_EQ(CHCopyBounded("abc", buffer, 8), 3);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(CHCopyC("xy", buffer), buffer);
    EXPECT_STREQ(buffer, "xy");
}

TEST(TextsTest, Cp1252AndUtf8ConvertBothWays)
{
    EXPECT_EQ(CHCp1252ToUtf8("Gr\xFC\xDF" "e \x80 \x9F \x8A"), "Grüße € Ÿ Š");
    EXPECT_EQ(CHCp1252ToUtf8("\x81\x9D"), "\xC2\x81\xC2\x9D") << "undefined bytes keep their number";
    EXPECT_EQ(CHUtf8ToCp1252("Grüße € ‚…‰"), "Gr\xFC\xDF" "e \x80 \x82\x85\x89");
    // The first character has no Windows-1252 partner and gives one mark; the three malformed
    // bytes give one each. C0 AF must not be read as a slash.
    EXPECT_EQ(CHUtf8ToCp1252("中\xC0\xAF\xFF" "a"), "????a") << "unmappable and malformed input";
    EXPECT_EQ(CHUtf8ToCp1252("\xC2\x80"), "?") << "U+0080 is not the euro sign";

    std::string every;
    // Starts at 1, which leaves the zero byte out of the round trip.
    for (int c = 1; c < 256; ++c)
        every += char(c);
    EXPECT_EQ(CHUtf8ToCp1252(CHCp1252ToUtf8(every)), every);
}

TEST(TextsTest, UniStringConvertsToWindows1252)
{
    const QB::UniString name = QB::UniString::FromUtf8("Türgriff 😀.qbm");
    // Eight letters, a space, two units and four for the ending make 15.
    EXPECT_EQ(name.GetLength(), 15) << "the emoji takes two UTF-16 units";
    // The two units of the emoji become one question mark, not two.
    EXPECT_EQ(name.ToCStr(0, -1, 0, 0), "T\xFCrgriff ?.qbm");
    EXPECT_EQ(name.ToCStr(1, 3, 0, 0), "\xFCrg");
    // A start beyond the end gives an empty text.
    EXPECT_EQ(name.ToCStr(40, 3, 0, 0), "");
    EXPECT_EQ(name.ToUtf8(), "Türgriff 😀.qbm");
    // Read as UTF-8, these two bytes would be a single character.
    EXPECT_EQ(QB::UniString::FromCp1252("\xC4\x80"), QB::UniString::FromUtf8("Ä€"));
}

} // namespace
