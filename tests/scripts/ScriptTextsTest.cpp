// The texts the add-on writes into collection macros, byte for byte, and the reading
// of the library author's call template.
#include <string>

#include "ScriptsFixture.h"
#include "frame/BoundedCopy.h"
#include "frame/Handles.h"
#include "scripts/TemplateFind.h"
#include "scripts/TextBlocks.h"

namespace scripts_test {
namespace {

using mirelo::CHandleHolder;
using mirelo::scripts::CTextBlock;
using mirelo::scripts::kTemplateAreaLen;
using Found = mirelo::scripts::TemplateFind::Kind;

// A null block reads as an empty string, so a comparison with "" holds both for no block and for a
// block without text.
std::string TextOf(const CTextBlock& block)
{
    return block ? std::string(block.Get()) : std::string();
}

using ScriptTexts = ScriptsTest;

// The expected call for one member, without the line feed that BuildMacroCallBlock puts once ahead
// of all calls. Tests therefore write "\n" before the first use and none between the members.
const std::string kDefaultCallStuhl =
    "if qb_ptype= \"Stuhl\" then\n"
    "\tcall \"Stuhl.qbm\" parameters A=A, B=B, ZZYZX=ZZYZX\n"
    "\tend\n"
    "endif\n";

// The expected header is spelled out here, apart from the code under test. It does not shorten the
// name, so a test of a long name has to pass the part that is expected to remain.
std::string Header(const std::string& name, const std::string& version)
{
    return "!\n!\tName\t: " + name + "\n!\tVersion\t: " + version + "\n!\tWritten by Mirelo Add-On\n!\n";
}

TEST_F(ScriptTexts, HeaderCommentNamesTheMacroAndTheHostVersion)
{
    char header[160] = {};
    manager_.BuildHeaderComment(header, "Sammlung.qbm");
    EXPECT_EQ(std::string(header), Header("Sammlung.qbm", "2207"));

    FakeHost::version = 65535;
    // The header keeps 32 characters of a macro name, so 8 of these 40 are dropped. 65535 is the
    // largest version the host's 16-bit field can hold and gives the longest number, five digits.
    const std::string longName(40, 'n');
    char cut[160] = {};
    manager_.BuildHeaderComment(cut, longName.c_str());
    EXPECT_EQ(std::string(cut), Header(std::string(32, 'n'), "65535"));

    // A host that refuses the request still yields a complete header, with version 0. The fake
    // host's settings are static, and SetUp puts them back before the next test.
    FakeHost::answersApplication = false;
    char unknown[160] = {};
    manager_.BuildHeaderComment(unknown, "M.qbm");
    EXPECT_EQ(std::string(unknown), Header("M.qbm", "0"));
}

TEST_F(ScriptTexts, EndTextAndValueLists)
{
    EXPECT_EQ(Take(manager_.BuildEndPtText()), "\n\nend pt\n");

    Members members(10, 10);
    // An empty list still declares one element and gives it an empty string. This form starts with
    // one line feed and ends with one, while the filled form below starts with two and ends
    // without any.
    EXPECT_EQ(Take(manager_.BuildValueList(members)), "\ndim pt[1]\npt[1]= \"\"\n");

    AddMember(members, "Stuhl.qbm");
    AddMember(members, "Tisch rund.qbm");
    EXPECT_EQ(Take(manager_.BuildValueList(members)),
              "\n\ndim pt[2]\n\npt[1]= \"Stuhl\"\npt[2]= \"Tisch rund\"");

    // The 31 letters and ".qbm" make 35 characters, so the limit of 31 already removes the
    // extension. The cut of four then takes letters of the name itself, and 31 - 4 = 27 remain.
    const std::string longest(31, 'x');
    Members one(10, 10);
    AddMember(one, (longest + ".qbm").c_str());  // kept to 31 characters, then cut by four
    EXPECT_EQ(Take(manager_.BuildValueList(one)), "\n\ndim pt[1]\n\npt[1]= \"" + std::string(27, 'x') + "\"");
}

// Without members the template does not matter: a filled one and a null one give the same single
// line feed.
TEST_F(ScriptTexts, CallBlockWithoutMembersIsOneLineFeed)
{
    Members none(10, 10);
    char callTemplate[kTemplateAreaLen] = "\n\tcall \"x\"\n";
    EXPECT_EQ(Take(manager_.BuildMacroCallBlock(callTemplate, none)), "\n");
    EXPECT_EQ(Take(manager_.BuildMacroCallBlock(nullptr, none)), "\n");
}

TEST_F(ScriptTexts, CallBlockWithoutTemplateCallsEachMemberByItsFileName)
{
    Members members(10, 10);
    AddMember(members, "Stuhl.qbm");
    // A template area that holds only its zero byte counts as no template, just like a null
    // pointer, and leads to the default call.
    char empty[kTemplateAreaLen] = {};
    EXPECT_EQ(Take(manager_.BuildMacroCallBlock(nullptr, members)), "\n" + kDefaultCallStuhl);
    EXPECT_EQ(Take(manager_.BuildMacroCallBlock(empty, members)), "\n" + kDefaultCallStuhl);

    AddMember(members, "Tisch.qbm");
    EXPECT_EQ(Take(manager_.BuildMacroCallBlock(nullptr, members)),
              "\n" + kDefaultCallStuhl +
                  "if qb_ptype= \"Tisch\" then\n\tcall \"Tisch.qbm\" parameters A=A, B=B, ZZYZX=ZZYZX\n"
                  "\tend\nendif\n");
}

TEST_F(ScriptTexts, CallBlockPutsEachFileNameIntoEveryQuotedStringOfTheTemplate)
{
    Members members(10, 10);
    AddMember(members, "Stuhl.qbm");
    AddMember(members, "Tisch.qbm");

    // The condition compares with the name without its extension, while the quoted strings receive
    // the full file name. The template brings its own leading line feed, which follows the one
    // ending the "then" line, hence the blank line. The "endif" is added after the template and is
    // not part of it.
    char twoStrings[kTemplateAreaLen] = "\n\tcall \"?\" parameters A=A, name=\"old name\"\n\tend\n";
    EXPECT_EQ(Take(manager_.BuildMacroCallBlock(twoStrings, members)),
              "\n"
              "if qb_ptype= \"Stuhl\" then\n\n\tcall \"Stuhl.qbm\" parameters A=A, name=\"Stuhl.qbm\"\n\tend\nendif\n"
              "if qb_ptype= \"Tisch\" then\n\n\tcall \"Tisch.qbm\" parameters A=A, name=\"Tisch.qbm\"\n\tend\nendif\n");

    // Three quotes cannot be paired, so the whole template stays as it is for both members. Even
    // the complete pair around x is not replaced, because the count is judged for the text as a
    // whole.
    char oddQuotes[kTemplateAreaLen] = "\n\tcall \"x\" ! a \" stray\n";
    EXPECT_EQ(Take(manager_.BuildMacroCallBlock(oddQuotes, members)),
              "\nif qb_ptype= \"Stuhl\" then\n\n\tcall \"x\" ! a \" stray\nendif\n"
              "if qb_ptype= \"Tisch\" then\n\n\tcall \"x\" ! a \" stray\nendif\n");
}

// The area size counts the closing zero byte. Replacing "" by the quoted N.qbm gives 5 + 2 = 7
// characters and a zero byte: 8 bytes fit exactly, 7 do not. The rows also cover strings that are
// empty, shorter than and nearly as long as the new name, and an odd number of quotes.
TEST_F(ScriptTexts, ReplaceQuotedStringsKeepsQuotesAndStaysInItsArea)
{
    struct Case {
        const char* text;
        int32_t area;
        const char* expected;
    };
    const Case cases[] = {
        {"call \"a\" x=\"bcd\"", 64, "call \"N.qbm\" x=\"N.qbm\""},
        {"call \"\" \"\"", 64, "call \"N.qbm\" \"N.qbm\""},
        {"no quotes", 64, "no quotes"},
        {"odd \"a\" \"", 64, "odd \"a\" \""},
        {"\"\"", 8, "\"N.qbm\""},  // exactly fills its area
        {"\"\"", 7, "\"\""},       // would not fit: left as it is
    };
    for (const Case& c : cases) {
        // The buffer has exactly the size that is passed on, so a write past the area would also
        // leave the allocation. The filler is not zero, so the text ends only where a zero byte
        // was really written.
        std::vector<char> area(size_t(c.area), '#');
        std::strcpy(area.data(), c.text);
        manager_.ReplaceQuotedStrings(area.data(), c.area, "N.qbm");
        EXPECT_STREQ(area.data(), c.expected) << c.text;
    }
}

struct Extraction {
    const char* name;
    std::string script;
    std::string block;
    std::string callTemplate;
    Found found;
    int32_t line;  // of the block's start marker
};

// GoogleTest finds this overload through the parameter's namespace and prints the short name
// instead of the bytes of the strings.
void PrintTo(const Extraction& extraction, std::ostream* out)
{
    *out << extraction.name;
}

class MarkerExtraction : public ScriptsTest, public ::testing::WithParamInterface<Extraction> {};

TEST_P(MarkerExtraction, GivesBlockAndTemplate)
{
    const Extraction& c = GetParam();
    CTextBlock block;
    char callTemplate[kTemplateAreaLen] = {};
    const CHandleHolder section(Section(c.script));
    mirelo::scripts::TemplateFind found;
    // True is expected for all rows, including those without markers or with a template that is
    // too long. Such outcomes are told through the kind in the find result, while false is kept
    // for a block that cannot be held.
    EXPECT_TRUE(manager_.ExtractMacroCall(block, callTemplate, section.Get(), &found));
    EXPECT_EQ(TextOf(block), c.block);
    EXPECT_EQ(std::string(callTemplate), c.callTemplate);
    EXPECT_EQ(found.kind, c.found);
    EXPECT_EQ(found.line, c.line);
}

// The longest text between the markers that still gives a template: 1022 characters, the line feed
// added at the end and the zero byte fill the 1024 bytes of the area. One more character gives
// TooLong and an empty template, with the block still whole.
const std::string kBody(1022, 'b');
// What the add-on writes after the author's block: the header comment (of any version)
// and the calls, here of components whose names hold the markers.
const std::string kWritten = Header("[MACRO_CALL MACRO_CALL].qbm", "10") +
                             "\n\n\nif qb_ptype= \"A [MACRO_CALL\" then\n\tcall \"A [MACRO_CALL.qbm\"\n\tend\nendif\n"
                             "if qb_ptype= \"B MACRO_CALL]\" then\n\tcall \"B MACRO_CALL].qbm\"\n\tend\nendif\n";

// The block runs from marker to marker and starts with exactly one "!", added where the script has
// none. The template is the text between the markers, with a "!" directly after a line feed turned
// into a tab and one line feed added: "\n!x\n" becomes "\n\tx\n\n". The search for the end marker
// starts after the 11 characters of the start marker, so in "[MACRO_CALL]" the last bracket is
// already template text.
INSTANTIATE_TEST_SUITE_P(
    ScriptTexts, MarkerExtraction,
    ::testing::Values(
        Extraction{"Plain", "A\n[MACRO_CALL\n!call \"x\"\n!end\nMACRO_CALL]\nB",
                   "![MACRO_CALL\n!call \"x\"\n!end\nMACRO_CALL]", "\n\tcall \"x\"\n\tend\n\n", Found::Template, 2},
        Extraction{"SecondBangStays", "[MACRO_CALL\n!call \"x\" ! trailing\n!end\nMACRO_CALL]",
                   "![MACRO_CALL\n!call \"x\" ! trailing\n!end\nMACRO_CALL]",
                   "\n\tcall \"x\" ! trailing\n\tend\n\n", Found::Template, 1},
        Extraction{"CarriageReturnIsNoNewLine", "[MACRO_CALL\r\n!a\r!b\r\nMACRO_CALL]",
                   "![MACRO_CALL\r\n!a\r!b\r\nMACRO_CALL]", "\r\n\ta\r!b\r\n\n", Found::Template, 1},
        Extraction{"MarkersIgnoreCase", "[macro_call\n!x\nmacro_call]", "![macro_call\n!x\nmacro_call]",
                   "\n\tx\n\n", Found::Template, 1},
        Extraction{"FirstMarkersCount", "[MACRO_CALL\n!a\nMACRO_CALL]\n[MACRO_CALL\n!b\nMACRO_CALL]",
                   "![MACRO_CALL\n!a\nMACRO_CALL]", "\n\ta\n\n", Found::Template, 1},
        Extraction{"NoStartMarker", "!call \"x\"\nMACRO_CALL]\n", "", "", Found::NoMarkers, 0},
        // A block without its end marker is the rest of the author's text, kept as it is.
        Extraction{"NoEndMarker", "! 2D\n[MACRO_CALL\n!call \"x\"\n", "![MACRO_CALL\n!call \"x\"\n", "",
                   Found::NoEndMarker, 2},
        // An end marker before the first start marker frames nothing; the pair after it counts.
        Extraction{"StrayEndMarkerFirst", "MACRO_CALL]\n[MACRO_CALL\n!x\nMACRO_CALL]",
                   "![MACRO_CALL\n!x\nMACRO_CALL]", "\n\tx\n\n", Found::Template, 2},
        Extraction{"OnlyAStrayEndMarkerBeforeTheStart", "MACRO_CALL]\n[MACRO_CALL\n!x\n", "![MACRO_CALL\n!x\n", "",
                   Found::NoEndMarker, 2},
        Extraction{"MarkersOverlap", "[MACRO_CALL]", "![MACRO_CALL]", "", Found::NoEndMarker, 1},
        Extraction{"OverlappingEndMarkerIsNoEnd", "[MACRO_CALL]\n!x\nMACRO_CALL]",
                   "![MACRO_CALL]\n!x\nMACRO_CALL]", "]\n\tx\n\n", Found::Template, 1},
        // The block is kept whole whatever its length; the template has its limit.
        Extraction{"LongBlock", "[MACRO_CALL" + std::string(1001, 'k') + "MACRO_CALL]",
                   "![MACRO_CALL" + std::string(1001, 'k') + "MACRO_CALL]", std::string(1001, 'k') + "\n",
                   Found::Template, 1},
        Extraction{"LongestTemplate", "[MACRO_CALL" + kBody + "MACRO_CALL]",
                   "![MACRO_CALL" + kBody + "MACRO_CALL]", kBody + "\n", Found::Template, 1},
        Extraction{"TemplateTooLong", "[MACRO_CALL" + kBody + "bMACRO_CALL]",
                   "![MACRO_CALL" + kBody + "bMACRO_CALL]", "", Found::TooLong, 1},
        // The header comment and the calls the add-on wrote are never the author's text,
        // whatever names they hold; the author's block before them is, and so is one
        // without its end marker, up to the line feed before the header.
        Extraction{"MarkersOnlyInTheAddOnsText", kWritten, "", "", Found::NoMarkers, 0},
        Extraction{"AuthorsBlockBeforeTheAddOnsText", "![MACRO_CALL\n!call \"x\"\n!MACRO_CALL]\n" + kWritten,
                   "![MACRO_CALL\n!call \"x\"\n!MACRO_CALL]", "\n\tcall \"x\"\n\t\n", Found::Template, 1},
        Extraction{"UnclosedBlockBeforeTheAddOnsText", "![MACRO_CALL\n!call \"x\"\n\n" + kWritten,
                   "![MACRO_CALL\n!call \"x\"\n", "", Found::NoEndMarker, 1},
        // Only the header as the add-on writes it ends the author's text.
        Extraction{"HeaderLikeCommentOfTheAuthor",
                   "!\n!\tName\t: Notiz\n!\tVersion\t: eins\n!\tWritten by Mirelo Add-On\n!\n[MACRO_CALL\n!x\nMACRO_CALL]",
                   "![MACRO_CALL\n!x\nMACRO_CALL]", "\n\tx\n\n", Found::Template, 6}),
    [](const ::testing::TestParamInfo<Extraction>& param) { return std::string(param.param.name); });

TEST_F(ScriptTexts, ExtractionWithoutTextLeavesTheAreas)
{
    const CHandleHolder kept(Section("[MACRO_CALL\n!kept\nMACRO_CALL]"));
    CTextBlock block;
    char callTemplate[kTemplateAreaLen] = "kept template";
    ASSERT_TRUE(manager_.ExtractMacroCall(block, callTemplate, kept.Get()));
    // The extraction above has overwritten the area with its own template, so the text is set
    // again to show that the next two calls leave it alone.
    mirelo::CopyText(callTemplate, "kept template");
    EXPECT_TRUE(manager_.ExtractMacroCall(block, callTemplate, nullptr));
    const CHandleHolder empty(Section(""));
    EXPECT_TRUE(manager_.ExtractMacroCall(block, callTemplate, empty.Get()));
    EXPECT_EQ(TextOf(block), "![MACRO_CALL\n!kept\nMACRO_CALL]");
    EXPECT_STREQ(callTemplate, "kept template");

    // A 3D script without markers, read after a 2D script without a template, empties both.
    const CHandleHolder noMarkers(Section("nothing here"));
    // A section with text but no markers is an answer, so it clears both results, whereas a null
    // or empty section above said nothing and changed nothing.
    EXPECT_TRUE(manager_.ExtractMacroCall(block, callTemplate, noMarkers.Get()));
    EXPECT_EQ(TextOf(block), "");
    EXPECT_STREQ(callTemplate, "");
}

// A block that cannot be held for lack of memory is reported, so that no rewrite
// loses it.
TEST_F(ScriptTexts, ExtractionReportsABlockItCannotHold)
{
    const CHandleHolder section(Section("[MACRO_CALL\n!x\nMACRO_CALL]"));
    CTextBlock block;
    char callTemplate[kTemplateAreaLen] = {};
    // The failure is set only after the section exists, because building the section allocates
    // memory as well and would use it up.
    KVMemFailAt(1);
    EXPECT_FALSE(manager_.ExtractMacroCall(block, callTemplate, section.Get()));
    KVMemNoFailures();
    EXPECT_FALSE(block);
}

TEST_F(ScriptTexts, SectionLacksText)
{
    const CHandleHolder section(Section("!\n\nIF QB_PTYPE= \"Stuhl\" THEN\nendif\n"));
    const CHandleHolder empty(Section(""));
    // A missing or empty section lacks any text asked for, while a null text is never reported as
    // lacking. Upper and lower case count as equal. The last check asks for the complete section
    // with one more line feed, which must not match beyond the section's end.
    EXPECT_TRUE(manager_.SectionLacksText("x", nullptr));
    EXPECT_TRUE(manager_.SectionLacksText("x", empty.Get()));
    EXPECT_FALSE(manager_.SectionLacksText(nullptr, section.Get()));
    EXPECT_FALSE(manager_.SectionLacksText("if qb_ptype= \"stuhl\" then\n", section.Get()));
    EXPECT_TRUE(manager_.SectionLacksText("if qb_ptype= \"Tisch\" then\n", section.Get()));
    EXPECT_TRUE(manager_.SectionLacksText("!\n\nIF QB_PTYPE= \"Stuhl\" THEN\nendif\n\n", section.Get()));
}

// A template of many empty quoted strings grows by the file name's length at every one
// of them; the call block for many members holds every replaced copy whole.
TEST_F(ScriptTexts, TemplateThatGrowsThroughReplacementStaysWithinItsBlocks)
{
    std::string script = "[MACRO_CALL\n!call";
    for (int i = 0; i < 300; ++i)
        script += " \"\"";
    script += "\nMACRO_CALL]";
    CTextBlock block;
    char callTemplate[kTemplateAreaLen] = {};
    const CHandleHolder section(Section(script));
    manager_.ExtractMacroCall(block, callTemplate, section.Get());
    // The start "\n\tcall" has 6 characters, the 300 empty strings take 3 each with their space,
    // and two line feeds end the text: the one before the end marker and the one added. That makes
    // 908, still within the template area.
    const size_t templateLength = std::string("\n\tcall").size() + 3 * 300 + 2;
    ASSERT_EQ(std::strlen(callTemplate), templateLength);

    Members members(10, 10);
    std::string expected = "\n";
    for (int m = 0; m < 60; ++m) {
        // The number keeps the names distinct, and their lengths vary from 21 to 31 characters. 31
        // is reached at m = 10 with 25 letters, two digits and ".qbm"; a longer name would be cut
        // when the member is stored and would lose its extension.
        const std::string fileName = std::string(size_t(25 - m % 10), char('A' + m % 26)) + std::to_string(m) + ".qbm";
        AddMember(members, fileName.c_str());
        std::string body = "\n\tcall";
        // With a name of 31 characters one string takes 34, so this body grows to 6 + 300 * 34 =
        // 10206 characters, about ten times the template area. The replacement for the call block
        // therefore cannot be done in that area.
        for (int i = 0; i < 300; ++i)
            body += " \"" + fileName + "\"";
        expected += "if qb_ptype= \"" + fileName.substr(0, fileName.size() - 4) + "\" then\n" + body + "\n\nendif\n";
    }
    const std::optional<std::string> callBlock = Take(manager_.BuildMacroCallBlock(callTemplate, members));
    ASSERT_TRUE(callBlock.has_value());
    EXPECT_EQ(*callBlock, expected);

    // In its own 1024-byte area the template cannot take even one name.
    manager_.ReplaceQuotedStrings(callTemplate, kTemplateAreaLen, "Lang.qbm");
    // Replacing all strings would add 300 * 8 characters to the 908 present, far beyond the area.
    // The unchanged length shows that the text is left whole and not replaced in part.
    EXPECT_EQ(std::strlen(callTemplate), templateLength);
}

TEST_F(ScriptTexts, BuildersGiveNoBlockWhenMemoryIsShort)
{
    Members members(10, 10);
    AddMember(members, "Stuhl.qbm");
    char callTemplate[kTemplateAreaLen] = "\n\tcall \"x\"\n";

    // The failure is set anew before each call, so that every builder meets it at its own first
    // allocation. A null result means that no block was made and nothing has to be freed; TearDown
    // checks that no partial block stayed behind.
    KVMemFailAt(1);
    EXPECT_EQ(manager_.BuildEndPtText(), nullptr);
    KVMemFailAt(1);
    EXPECT_EQ(manager_.BuildValueList(members), nullptr);
    KVMemFailAt(1);
    EXPECT_EQ(manager_.BuildMacroCallBlock(nullptr, members), nullptr);
    KVMemFailAt(1);
    EXPECT_EQ(manager_.BuildMacroCallBlock(callTemplate, members), nullptr);
    // The new name would fit the area easily, so only the failed allocation can keep the text as
    // it was. The method returns nothing, and the unchanged text is the one sign of the failure.
    KVMemFailAt(1);
    manager_.ReplaceQuotedStrings(callTemplate, kTemplateAreaLen, "Stuhl.qbm");
    EXPECT_STREQ(callTemplate, "\n\tcall \"x\"\n");
}

} // namespace
} // namespace scripts_test
