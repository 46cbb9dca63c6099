// The part source form: printing, building, and the round trip between them.
#include <gtest/gtest.h>

#include <random>

#include "TemplateBytes.h"
#include "korvan/sdk/FourCC.h"
#include "kvhost/part/PartSource.h"

namespace kvhost {
namespace {

using Bytes = std::vector<uint8_t>;

// The print is compared with this text as a whole, so blank lines, indentation and the order of
// the statements are part of the expected result. Among the parameters, the flag is the one
// printed with a type attribute.
const char kTemplateSource[] = R"(part Mirelo-Vorlage
identity {45237781-4C89-5F9A-C9F8-D642AEB5EA59}-{329AE227-2DB2-856A-01CD-F242AEE7B026}

parent {F938E33A-329D-4A36-BE3E-85E126820996}-{6CBED0C3-B08B-400F-AEC9-9625C3F2321D}
ancestor {103E8D2C-8230-42E1-9597-46F84CCE28C0}-{0C106BD3-EEBB-4C05-A88C-629C0D5617BB}

section MCRS
section 3DSC
section 2DSC
section 1DSC
section PRSC
section UISC
section VLSC
section CTXT

parameters
  param A length 1 "X Dimension"
  param B length 1 "Y Dimension"
  param ZZYZX length 1 "Z Dimension"
  param KV_show2DHotspotsIn3D flag on "2D Hotspots in 3D zeigen" type=0x8000000D
  param coll_guid text "" "GUID des passenden Sammel-Macro"
  param coll_name text "" "Name des passenden Sammel-Macro"
)";

// The same text as the fixed identity is parsed once at start-up, so tests can compare a resolved
// parent or text with this value.
const UnID kMacroID = [] {
    UnID id;
    ParseUnIDText("{11111111-2222-3333-4444-555555555555}-{66666666-7777-8888-9999-AAAAAAAAAAAA}", &id);
    return id;
}();

// Stands in for a library that holds one part. The name is compared exactly, and false leaves `id`
// untouched and leads to the "no part named" fault that the table of faults expects.
bool ResolveTestParts(const std::string& name, UnID* id)
{
    if (name == "Schrank-Makro") {
        *id = kMacroID;
        return true;
    }
    return false;
}

// Builds a source that is expected to be sound; `name` may be null when the caller does not need
// the part's name. A fault is recorded as a test failure and the part is returned all the same,
// since ASSERT cannot be used in a function with a result.
LibPartFile Build(const std::string& source, std::string* name = nullptr)
{
    LibPartFile part;
    std::string error;
    EXPECT_TRUE(ParsePartSource(source, "test.part", ResolveTestParts, &part, name, &error)) << error;
    return part;
}

LibPartFile Read(const Bytes& bytes)
{
    LibPartFile part;
    std::string error;
    EXPECT_TRUE(DecodeLibPartFile(bytes, "test.qbm", &part, &error)) << error;
    return part;
}

// Decodes the section afresh from its bytes, so the checks see what a reader of the file would
// see. The part must have a parameter section.
ParamSection ParamsOf(const LibPartFile& part)
{
    ParamSection params;
    std::string error;
    EXPECT_TRUE(DecodeParamSection(part.Find(kvsdk::kSectParameters)->content, &params, &error)) << error;
    return params;
}

std::string ContentText(const LibPartFile& part, uint32_t code)
{
    const PartSection* s = part.Find(code);
    return s ? std::string(s->content.begin(), s->content.end()) : "<none>";
}

TEST(PartSource, TemplatePrintsReadablyAndBuildsBackByteForByte)
{
    const Bytes bytes = TemplateBytes();
    // The print is checked against the fixed text before it is built again. Otherwise a printer
    // and a parser that shared the same mistake could still agree with each other.
    const std::string printed = PrintPartSource(Read(bytes), "Mirelo-Vorlage");
    EXPECT_EQ(printed, kTemplateSource);
    std::string name;
    EXPECT_EQ(EncodeLibPartFile(Build(printed, &name)), bytes);
    EXPECT_EQ(name, "Mirelo-Vorlage");
}

// A container subtype as a library author writes it: German texts, a parent and a
// collection macro by name, scripts with tabs, blank lines and carriage returns.
const char kHandWritten[] = "# Korpus eines Schranks\n"
                            "part Schrank-Korpus\n"
                            "identity new\n"
                            "parent Schrank-Makro\n"
                            "param A length 0.6 \"Breite\"\n"
                            "param ZZYZX length 2.1e0 \"H\xC3\xB6he\"\n"
                            "param offen flag off\n"
                            "param coll_guid text unid-of Schrank-Makro \"GUID des passenden Sammel-Macro\"\n"
                            "param coll_name text \"Schrank-Makro.qbm\" \"Name des passenden Sammel-Macro\"\n"
                            "param notiz text \"Zeile\\n\\\"zwei\\\"\\t\\xE4 \xE2\x82\xAC\"\n"
                            "\n"
                            "section 2DSC <<END\n"
                            "! Grundri\xC3\x9F\n"
                            "\tRECT2 0, 0, A, B\r\n"
                            "\n"
                            "END\n"
                            "section 3DSC noeol zeros=2 <<TEXT\n"
                            "BLOCK A, B, ZZYZX\n"
                            "END\n"
                            "TEXT\n"
                            "section 1DSC\n"
                            "section XTRA version=3 tail=0x00000001 entry=0x00000002 hex <<END\n"
                            "00 01 fe FF\n"
                            "END\n";

TEST(PartSource, HandWrittenSourceBuildsWhatItSays)
{
    std::string name;
    const LibPartFile part = Build(kHandWritten, &name);
    EXPECT_EQ(name, "Schrank-Korpus");
    EXPECT_EQ(part.ParentUnID(), kMacroID);
    // The six are ancestry and parameters, made from the parent and param statements, then 2DSC,
    // 3DSC, 1DSC and XTRA in the order of the source.
    ASSERT_EQ(part.sections.size(), 6u);
    EXPECT_EQ(part.sections[0].code, kvsdk::kSectAncestry);
    EXPECT_EQ(part.sections[1].code, kvsdk::kSectParameters);
    // The two UTF-8 bytes C3 9F become the single byte DF. The carriage return and the blank line
    // before END belong to the content, hence the two line feeds at its end.
    EXPECT_EQ(ContentText(part, kvsdk::kSect2DScript), "! Grundri\xDF\n\tRECT2 0, 0, A, B\r\n\n");
    // The length is given because the content ends in zero bytes, where a plain C string would
    // stop: 17 characters, a line feed, "END" and two zeros make 23. noeol drops the last line
    // feed, zeros=2 adds the zeros, and the delimiter TEXT allows a line END inside.
    EXPECT_EQ(ContentText(part, kvsdk::kSect3DScript), std::string("BLOCK A, B, ZZYZX\nEND\0\0", 23));
    // The source gives this section no text, and it must still exist, as an empty one.
    EXPECT_EQ(ContentText(part, kvsdk::kSectMasterScript), "");
    const PartSection& extra = part.sections[5];
    EXPECT_EQ(extra.version, 3);
    EXPECT_EQ(extra.tailWord, 1u);
    EXPECT_EQ(extra.entryWord, 2u);
    EXPECT_EQ(extra.content, (Bytes{0x00, 0x01, 0xFE, 0xFF}));

    const ParamSection params = ParamsOf(part);
    ASSERT_EQ(params.params.size(), 6u);
    // Compared without a tolerance: the parsed number has to be the very double that the literal
    // 0.6 gives.
    EXPECT_EQ(params.params[0].length, 0.6);
    EXPECT_EQ(params.params[1].description, "H\xF6he");
    EXPECT_EQ(params.params[2].Kind(), kParamFlag);
    EXPECT_EQ(params.params[2].flag, 0);
    EXPECT_EQ(params.params[3].text, UnIDText(kMacroID));
    EXPECT_EQ(params.params[4].word12, 0u);
    // Two ways of writing a character meet here: the escape \xE4 in the source gives the byte E4,
    // while the euro sign, written as the UTF-8 bytes E2 82 AC, becomes 80 in Windows-1252.
    EXPECT_EQ(params.params[5].text, "Zeile\n\"zwei\"\t\xE4 \x80");

    // Because of this, two builds of kHandWritten differ in their bytes, and the round-trip tests
    // must start from one built part and keep it.
    EXPECT_NE(Build(kHandWritten).unID, part.unID) << "identity new is new at every build";
}

TEST(PartSource, BuildShowBuildGivesTheSameFile)
{
    const LibPartFile part = Build(kHandWritten);
    const Bytes bytes = EncodeLibPartFile(part);
    const std::string printed = PrintPartSource(part, "Schrank-Korpus");
    // The content has a line END of its own, so the printer moves on to the delimiter END2. With
    // END the text would close one line too early.
    EXPECT_NE(printed.find("section 3DSC zeros=2 noeol <<END2\nBLOCK A, B, ZZYZX\nEND\nEND2\n"), std::string::npos) << printed;
    // unid-of is resolved while building and the part holds the resulting text, so the print shows
    // the identity itself and no longer the name.
    EXPECT_NE(printed.find("param coll_guid text \"{11111111-"), std::string::npos) << printed;
    // The bytes can match because the print carries the part's identity in place of "identity
    // new".
    EXPECT_EQ(EncodeLibPartFile(Build(printed)), bytes) << printed;
}

// Whatever a file holds that the reader accepts, its print builds the same file.
TEST(PartSource, EveryReadableFileShowsAndBuildsBack)
{
    // Built once, outside the loop, since another build would bring a new identity and the damage
    // would fall on different bytes.
    Bytes original = EncodeLibPartFile(Build(kHandWritten));
    // The seed is fixed so that the sequence of random numbers is the same in every run.
    std::mt19937 random(1234);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes = original;
        // One to three bytes are overwritten and the size stays the same. A position may be hit
        // twice, and a byte may receive the value it already had.
        for (int i = 0, n = 1 + int(random() % 3); i < n; ++i)
            bytes[random() % bytes.size()] = uint8_t(random());
        LibPartFile part;
        std::string error;
        // A refusal is no failure here; the round trip is demanded just of files that the reader
        // takes.
        if (!DecodeLibPartFile(bytes, "damaged.qbm", &part, &error))
            continue;
        ++accepted;
        const std::string printed = PrintPartSource(part, "Teil");
        LibPartFile rebuilt;
        // No resolver is passed, so the print has to stand by itself, with identities in place of
        // part names.
        ASSERT_TRUE(ParsePartSource(printed, "printed.part", nullptr, &rebuilt, nullptr, &error))
            << error << "\n" << printed;
        // The rebuilt file is compared with the accepted part encoded again, not with the damaged
        // bytes, because the reader need not keep every byte it was given.
        ASSERT_EQ(EncodeLibPartFile(rebuilt), EncodeLibPartFile(part)) << printed;
    }
    // Without this lower bound the test would also pass if the reader refused nearly everything
    // and the loop checked nothing.
    EXPECT_GT(accepted, 500);
}

TEST(PartSource, UnusualContentFallsBackToHexAndStillRoundTrips)
{
    LibPartFile part = Build(kHandWritten);
    // A zero byte amid the text cannot be expressed by zeros=, which adds zeros at the end, so the
    // section has to be printed as hex: 'a', 0, 'b' and a line feed give 61 00 62 0A.
    part.Find(kvsdk::kSect2DScript)->content = {'a', 0, 'b', '\n'};   // a zero byte inside
    part.Find(kvsdk::kSectMasterScript)->content = {'E', 'N', 'D', '\n'};  // its own delimiter
    // The ancestry can then no longer be told by parent and ancestor statements, so the print is
    // expected to show it as a hex section, whose first four bytes are 02 00 00 00.
    part.Find(kvsdk::kSectAncestry)->content[0] = 2;                   // a first word other than 1
    part.headerReserved[0] = 7;
    part.formatVersion = 23;
    // The name holds quotation marks and spaces, so it has to be quoted and escaped in the print,
    // and the parser must give back the plain name at the end.
    const std::string printed = PrintPartSource(part, "Teil mit \"Anf\xC3\xBChrung\"");
    EXPECT_NE(printed.find("part \"Teil mit \\\"Anf\xC3\xBChrung\\\"\"\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("section 2DSC hex <<END\n61 00 62 0A\nEND\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("section 1DSC <<END2\nEND\nEND2\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("section ANCS hex <<END\n02 00 00 00"), std::string::npos) << printed;
    EXPECT_NE(printed.find("format version=23 reserved=07"), std::string::npos) << printed;
    std::string name;
    EXPECT_EQ(EncodeLibPartFile(Build(printed, &name)), EncodeLibPartFile(part));
    EXPECT_EQ(name, "Teil mit \"Anf\xC3\xBChrung\"");
}

TEST(PartSource, FaultsNameTheFileAndLine)
{
    // `message` is searched for as a part of the error, so a row can leave out the file and line
    // where another row already covers them.
    struct Case {
        std::string source;
        const char* message;
    };
    // The line in a message depends on the fault. A character that cannot be held is reported at
    // its own line, 4, while a text that is not closed is reported at the line that opens it, 2.
    // The truncated PARD section has no line at all. In the row with the overlong parameter name
    // the length fault comes first, although the value "1" is no parameter kind either.
    const Case cases[] = {
        {"identity new\n", "test.part:1: the source does not name its part"},
        {"part A\npart B\n", "test.part:2: the part is named twice"},
        {"part ../boese\n", "test.part:1: the name '../boese' holds a character a file name cannot have"},
        {"part Ein-Name-der-viel-zu-lang-ist-fuer-Korvan\n", "is longer than 31 characters"},
        {"part A\nidentity {1234}\n", "test.part:2: '{1234}' is neither \"new\" nor a unique ID"},
        {"part A\nfrob\n", "test.part:2: unknown statement 'frob'"},
        {"part A\nancestor X\n", "test.part:2: an ancestor comes after the parent"},
        {"part A\nparent X\nparent Y\n", "test.part:3: the parent is given twice"},
        {"part A\nparam B length breit\n", "test.part:2: a length takes a number"},
        {"part A\nparam B flag vielleicht\n", "a flag takes on, off or a number"},
        {"part A\nparam B text nichts\n", "a text takes a quoted text or unid-of NAME"},
        {"part A\nparam B farbe 1\n", "unknown parameter kind 'farbe'"},
        {"part A\nparam B length 1 type=0x0000000D\n", "type=0x0000000D is not a length"},
        {"part A\nparam B length 1 \"x\" colour=1\n", "test.part:2: unknown attribute colour="},
        {"part A\nparam Ein_Parametername_der_zu_lang_ist 1\n", "is longer than 31 characters"},
        // the host's parameter records, which carry it into a saved component, hold 255
        {"part A\nparam B length 1 \"" + std::string(256, 'x') + "\"\n",
         "test.part:2: the description of 'B' is longer than 255 characters"},
        {"part A\nparam B text \"offen\n", "test.part:2: the quoted text has no closing '\"'"},
        {"part A\nparam B text \"\\q\"\n", "unknown escape \\q"},
        {"part A\nparam B text \"\xE2\x98\x83\"\n", "test.part:2: the text holds characters that Windows-1252 cannot hold"},
        {"part A\nsection 2DSC <<END\nok\n\xE2\x98\x83\nEND\n", "test.part:4: the text holds characters"},
        {"part A\nsection 2DSC <<END\nno end\n", "test.part:2: the text begun here has no closing line END"},
        {"part A\nsection 2DSC noeol\n", "noeol needs a text: <<END"},
        {"part A\nsection 2DSC noeol <<END\nEND\n", "noeol needs at least one line of text"},
        {"part A\nsection PARD2 <<END\nEND\n", "'PARD2' is not a four-character section code"},
        {"part A\nsection XTRA hex <<END\n0G\nEND\n", "the hex content is not pairs of hex digits"},
        {"part A\nsection XTRA version=70000\n", "version=70000 is not a number up to 65535"},
        {"part A\nsection PARD hex <<END\n00\nEND\n", "test.part: section 'PARD': truncated"},
        {"part A\nparent Unbekannt\n", "test.part:2: no part named 'Unbekannt' is known"},
        {"part A\nparam g text unid-of Fehlt\n", "test.part:2: no part named 'Fehlt' is known"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        LibPartFile part;
        std::string error;
        EXPECT_FALSE(ParsePartSource(c.source, "test.part", ResolveTestParts, &part, nullptr, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// Damaged sources are refused with a message that names the file, or build a part that
// reads; nothing in between.
TEST(PartSource, DamagedSourcesAreRefusedOrBuildSoundParts)
{
    const std::string original = kHandWritten;
    // These are characters with a meaning in the source form, such as quotes, delimiters, hex
    // digits and line ends, so the damage often reaches the parser's special cases and does not
    // just alter a word.
    const char alphabet[] = "\"\\<>=#\n\r\t x0Ff{}-";
    std::mt19937 random(99);
    for (int round = 0; round < 3000; ++round) {
        std::string text = original;
        // One to three edits, each removing at most 8 characters, take away 24 at most. The text
        // is far longer, so it cannot become empty and the modulus below cannot be zero.
        for (int i = 0, n = 1 + int(random() % 3); i < n; ++i) {
            const size_t at = random() % text.size();
            // About one edit in four erases; the others replace a character, half of them from the
            // alphabet and half with an arbitrary byte. The alphabet's size is reduced by one to
            // leave out its closing zero.
            if (random() % 4 == 0)
                text.erase(at, 1 + random() % 8);
            else
                text[at] = random() % 2 ? alphabet[random() % (sizeof alphabet - 1)] : char(random());
        }
        LibPartFile part;
        std::string error;
        // An accepted source is not enough: the part is encoded and read again, so the parser may
        // not let through what the reader would refuse.
        if (ParsePartSource(text, "test.part", ResolveTestParts, &part, nullptr, &error)) {
            LibPartFile back;
            EXPECT_TRUE(DecodeLibPartFile(EncodeLibPartFile(part), "built.qbm", &back, &error)) << error;
        } else {
            // rfind with position 0 tests the beginning of the text. The prefix ends at the colon,
            // so it fits messages with a line number as well as those that name just the file.
            EXPECT_EQ(error.rfind("test.part:", 0), 0u) << error;
        }
    }
}

TEST(PartSource, CarriageReturnLineEndsInTheSourceItself)
{
    // The carriage return is dropped from statements and from the closing line, or "END\r" would
    // not be recognised, but it stays in the section's content, where it may be meant.
    const LibPartFile part = Build("part A\r\nparam B length 2 \"b\"\r\nsection 2DSC <<END\r\nzeile\r\nEND\r\n");
    EXPECT_EQ(ParamsOf(part).params[0].description, "b");
    EXPECT_EQ(ContentText(part, kvsdk::kSect2DScript), "zeile\r\n");
}

} // namespace
} // namespace kvhost
