// The name rules on their own, on every system: the load's tests can make only the
// names their file system takes.
#include <gtest/gtest.h>

#include <string>

#include "kvhost/part/FileNames.h"

namespace {

using kvhost::NameFault;

// One name with two verdicts: the library's on the UTF-8 form, and Windows' on the cp1252 form.
// Where the library refuses the name, the last two fields are not looked at.
struct NameCase {
    std::string utf8;
    NameFault library;
    std::string cp1252;  // the library's form, when it holds the name
    NameFault windows;
};

// Runs the two rules in sequence, as the second takes the converted text that the first one hands
// out.
TEST(FileNames, LibraryAndWindowsRulesForNames)
{
    std::string longName(300, 'a');
    std::string longUmlauts, longUmlautsCp1252;
    // Each "ö" takes two bytes in UTF-8 and one in cp1252: 510 bytes go in, 255 must come out.
    for (int i = 0; i < 255; ++i) {
        longUmlauts += "\xC3\xB6";
        longUmlautsCp1252 += '\xF6';
    }
    // Near misses stand beside the faults: LPT10 and Console only begin like device names, while
    // "con" counts in lower case and "Nul .txt" despite its blank and extension. C2 B9 is a
    // superscript one, which Windows takes as a port digit. A lone E4 before "n" and the overlong
    // C0 AF are not valid UTF-8; C2 9D is valid, but encodes the control character U+009D.
    const NameCase cases[] = {
        {"Regal.qbm", NameFault::None, "Regal.qbm", NameFault::None},
        {"Schr\xC3\xA4nke \xE2\x82\xAC.qbm", NameFault::None, "Schr\xE4nke \x80.qbm", NameFault::None},
        {longName, NameFault::None, longName, NameFault::None},
        {longUmlauts, NameFault::None, longUmlautsCp1252, NameFault::None},
        {"Wer?.qbm", NameFault::None, "Wer?.qbm", NameFault::ReservedCharacter},
        {"a\"b", NameFault::None, "a\"b", NameFault::ReservedCharacter},
        {"a*b", NameFault::None, "a*b", NameFault::ReservedCharacter},
        {"a/b", NameFault::None, "a/b", NameFault::ReservedCharacter},
        {"a:b", NameFault::None, "a:b", NameFault::ReservedCharacter},
        {"a<b>", NameFault::None, "a<b>", NameFault::ReservedCharacter},
        {"a\\b", NameFault::None, "a\\b", NameFault::ReservedCharacter},
        {"a|b", NameFault::None, "a|b", NameFault::ReservedCharacter},
        {"Regal.", NameFault::None, "Regal.", NameFault::TrailingDotOrBlank},
        {"Regal ", NameFault::None, "Regal ", NameFault::TrailingDotOrBlank},
        {"..", NameFault::None, "..", NameFault::TrailingDotOrBlank},
        {"con.qbm", NameFault::None, "con.qbm", NameFault::DeviceName},
        {"Nul .txt", NameFault::None, "Nul .txt", NameFault::DeviceName},
        {"CONOUT$", NameFault::None, "CONOUT$", NameFault::DeviceName},
        {"COM\xC2\xB9.qbm", NameFault::None, "COM\xB9.qbm", NameFault::DeviceName},
        {"LPT10.qbm", NameFault::None, "LPT10.qbm", NameFault::None},
        {"Console.qbm", NameFault::None, "Console.qbm", NameFault::None},
        {"Regal \xE2\x98\x83.qbm", NameFault::NotCp1252, "", NameFault::None},
        {"Schr\xE4nke.qbm", NameFault::NotUtf8, "", NameFault::None},
        {"Regal \xC0\xAF.qbm", NameFault::NotUtf8, "", NameFault::None},
        {"Tab\t.qbm", NameFault::ControlCharacter, "", NameFault::None},
        {"Regal\x7F.qbm", NameFault::ControlCharacter, "", NameFault::None},
        {"Regal\xC2\x9D.qbm", NameFault::ControlCharacter, "", NameFault::None},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.utf8.substr(0, 40));
        std::string cp1252;
        EXPECT_EQ(kvhost::LibraryNameFault(c.utf8, &cp1252), c.library);
        // A refused name has no cp1252 form to compare or to pass on to the Windows rule.
        if (c.library != NameFault::None)
            continue;
        EXPECT_EQ(cp1252, c.cp1252);
        EXPECT_EQ(kvhost::WindowsNameFault(cp1252), c.windows);
    }
}

} // namespace
