/*
 * Runs a table of UTF-8 texts through ToCp1252 and checks both its answer and its output string.
 * Texts with a character outside Windows-1252 and malformed UTF-8 are refused alike, without a
 * replacement character.
 */
#include <gtest/gtest.h>

#include <string>

#include "kvhost/text/Cp1252.h"

namespace {

struct Conversion {
    const char* what;
    std::string utf8;
    bool held;
    std::string cp1252;  // when held
};

TEST(Cp1252, ConvertsWholeTextsAndRefusesWhatItCannotHold)
{
    // Each ü is two bytes in UTF-8 and one in Windows-1252, so 600 bytes must become 300.
    std::string longUmlauts, longUmlautsCp1252;
    for (int i = 0; i < 300; ++i) {
        longUmlauts += "\xC3\xBC";
        longUmlautsCp1252 += '\xFC';
    }
    const Conversion cases[] = {
        {"ASCII", "Regal 2.qbm", true, "Regal 2.qbm"},
        {"empty", "", true, ""},
        {"umlaut", "Schr\xC3\xA4nke", true, "Schr\xE4nke"},
        {"euro sign and S caron, at 0x80 and 0x8A", "\xE2\x82\xAC \xC5\xA0", true, "\x80 \x8A"},
        {"a question mark of the text itself", "Wer?", true, "Wer?"},
        {"a long text keeps every character", longUmlauts, true, longUmlautsCp1252},
        {"a snowman", "Regal \xE2\x98\x83", false, ""},
        {"omega", "\xCE\xA9", false, ""},
        {"Windows-1252 bytes", "Schr\xE4nke", false, ""},
        {"an overlong slash", "\xC0\xAF", false, ""},
        {"a surrogate", "\xED\xA0\x80", false, ""},
        {"a cut character", "Schr\xC3", false, ""},
    };
    for (const Conversion& c : cases) {
        // The preset tells a refusal, which leaves the string alone, from the empty text, which
        // succeeds and overwrites it with "".
        std::string cp1252 = "untouched";
        EXPECT_EQ(kvhost::ToCp1252(c.utf8, &cp1252), c.held) << c.what;
        EXPECT_EQ(cp1252, c.held ? c.cp1252 : "untouched") << c.what;
    }
}

} // namespace
