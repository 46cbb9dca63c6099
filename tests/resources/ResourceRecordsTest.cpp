// The module's own resource records, read back from the embedded resource file through the
// platform's resource manager.
#include <algorithm>
#include <string>
#include <vector>

#include "ResourceTestSupport.h"
#include "SameResources.h"

namespace {

using restest::Bytes;

// String list 32508, the alerts' messages (Windows-1252).
const std::string kMessages[] = {
    "Fehler!",
    "OK",
    "Mirelo Add-On beendet.",
    "Nicht gen\xFCgend Speicher vorhanden!",
    "Interner Add-On Fehler!",
    "Makro nicht gefunden: ",
    "Das Add-On kann dieses Macro nicht \xFC" "berschreiben:\r\n\"%s\"",
    "Die Erstellung der eigenen Komponenten konnte nicht durchgef\xFChrt werden. Das "
    "Sammlungs-Macro ist evtl. von einer Archiv-Datei geladen worden oder kann nur lesen. "
    "Das gesicherte Objekt wird nicht verf\xFCgbar sein, bis das Sammlungs-Macro "
    "aktualisiert wurde.",
    "Warnung!",
    "Kommentar",
    "Um diese Funktion zu nutzen, m\xFCssen Sie zuerst ein oder mehrere Elemente "
    "ausw\xE4hlen.",
    "Das neue eigene Objekt \"",
    "\" wird in den Einstellungsdialogen der passenden Objekte verf\xFCgbar sein.",
    "Es befinden sich keine passenden Container Subtypes in der geladenen Bibliothek, um "
    "diese Funktion zu aktivieren.",
    "Ein Bibliothekselement mit dem gleichen Namen existiert bereits in den geladenen "
    "Bibliotheken. Bitte w\xE4hlen Sie einen anderen Namen!",
    "Anderen Namen w\xE4hlen",
    "Die Erstellung der eigenen Komponenten konnte nicht durchgef\xFChrt werden. Das "
    "Sammlungs-Macro ist evtl. von einer Archiv-Datei geladen worden oder kann nur lesen. ",
    "Das Mirelo Add-On kann dieses Macro nicht \xFC" "berschreiben:\r\n\"",
    "Bestandteil ohne Namen",
};

// Joins the messages in the order of the table above, so the check of the whole record and the one
// that reads them singly share one source.
Bytes MessageList()
{
    Bytes b;
    for (const std::string& m : kMessages)
        b.Text(m);
    return b;
}

// What one resource must hold. The count is written out as a number of its own and not taken from
// the body, so that a mistake in one of them shows against the other.
struct Record {
    const char* type;
    uint16_t number;
    uint32_t count;    // the record's first field: the number of bytes that follow
    std::string body;  // those bytes
};

// Built at the first call and shared by the tests after it. That first call also reads the
// template file from the source tree for the FILE record.
const std::vector<Record>& Records()
{
    // A text takes one byte more than its characters: "Korvan Objekt" has 13 and counts 14. In the
    // FLDR record the 18 characters of the file name are filled up with zeros to 262, which with
    // the two 16-bit numbers around them makes 2 + 262 + 2 = 266. A changed text therefore needs a
    // new count beside it.
    static const std::vector<Record> records = {
        {"STRS", 32500, 47, Bytes().Text("Eigene Komponente sichern...^E3^ED^ES^EL^32501")},
        {"STRS", 32501, 68,
         Bytes().Text("Sichert die ausgew\xE4hlten Elemente als ein gesammeltes Macro-Objekt.")},
        {"STRS", 32510, 74,
         Bytes().Texts({"Eigene Komponente sichern", "Komponente sichern",
                        "Macro-Sammlung aktualisieren"})},
        {"STRS", 32502, 151,
         Bytes().Texts({"Mirelo",
                        "Sichert die Auswahl als ein spezielles Macro-Objekt\r\nund sammelt die "
                        "Aufrufe der erstellten eigenen Macro-Objekte in einem besonderen "
                        "Objekt.\r\n"})},
        {"STRS", 32503, 14, Bytes().Text("Korvan Objekt")},
        {"STRS", 32505, 26, Bytes().Texts({"coll_guid", "coll_name", "zzyzx"})},
        {"STRS", 32508, 1142, MessageList()},
        {"STRS", 32509, 24, Bytes().Texts({"[MACRO_CALL", "MACRO_CALL]"})},
        {"STRS", 32511, 420,
         Bytes().Texts({"Warnung!",
                        "Der Dateiname ist zu lang. Der Dateiname einer eigenen Komponente darf "
                        "h\xF6" "chstens 31 Zeichen haben, damit das Sammlungs-Macro sie aufrufen "
                        "kann. Bitte w\xE4hlen Sie einen k\xFCrzeren Namen!",
                        "Anderen Namen w\xE4hlen",
                        "Dieses Bibliothekselement ist ein Container Subtype, ein Sammlungs-Macro oder "
                        "die Vorlage des Mirelo Add-Ons und kann nicht durch eine eigene Komponente "
                        "ersetzt werden. Bitte w\xE4hlen Sie einen anderen Namen!"})},
        {"STRS", 32513, 223,
         Bytes().Texts({"Warnung!",
                        "Die Komponenten dieses Typs konnten nicht alle gelesen werden. Damit im "
                        "Sammlungs-Macro keine Aufrufe verloren gehen, wurde nichts gesichert. Bitte "
                        "laden Sie die Bibliothek neu und versuchen Sie es noch einmal.",
                        "OK"})},
        {"STRS", 18000, 40,
         Bytes().Texts({"GER", "FULL", "Hagebutte", "10.0.0", "Mirelo.kvx", "R1"})},
        {"QBDG", 32501, 162,
         Bytes().U16(4).U16(0).U16(0).U16(0).U16(300).U16(120)
             .Text("Komponenten-Typ ausw\xE4hlen")
             .U16(5)
             .U16(1).U16(1).U16(1).U16(165).U16(84).U16(120).U16(26).U16(0).Text("Ausw\xE4hlen")
             .U16(2).U16(1).U16(1).U16(15).U16(84).U16(90).U16(26).U16(0).Text("Abbrechen")
             .U16(3).U16(13).U16(0x0400).U16(15).U16(9).U16(193).U16(18).U16(0).U16(0)
             .Text("Verf\xFCgbare Typen:")
             .U16(4).U16(5).U16(0).U16(15).U16(34).U16(270).U16(400).U16(22).U16(2).U16(0)
             .U16(5).U16(15).U16(0).U16(5).U16(73).U16(290).U16(2)},
        // The count is the number of bytes that follow the names, so a reader can skip
        // the record.
        {"DLGH", 32501, 93,
         Bytes().Text("DLG_32501_Save_Mirelo").U16(5)
             .U16(1).Text("").Text("Button_0")
             .U16(2).Text("").Text("Button_1")
             .U16(3).Text("").Text("LeftText_0")
             .U16(4).Text("").Text("PopupControl_0")
             .U16(5).Text("").Text("Separator")},
        {"MDID", 32500, 8, Bytes().Hex("65 6F 33 48 5C 8A 85 A2")},
        {"MNUM", 18000, 16, Bytes().U32(1055).U32(1010).U32(0).U32(10)},
        {"FLDR", 128, 266,
         Bytes().U16(1).Raw("Mirelo-Vorlage.qbm").Zeros(262 - 18).U16(32500)},
        {"FILE", 32500, 1184,
         restest::ReadFile(MIRELO_SOURCE_DIR "/mirelo/resources/Mirelo-Vorlage.qbm")},
    };
    return records;
}

// Adds nothing to its base, which supplies Find and module_.
class ResourceRecords : public restest::RegisteredResFile {};

// On ELF the embedded resource file, on Windows the resource section the linker made of it.
TEST_F(ResourceRecords, EveryResourceHoldsTheCompiledScriptsBytes)
{
    // Comes from the build directory, so the build has to have compiled the resource script before
    // this test runs.
    const std::string compiled = restest::ReadFile(MIRELO_BINARY_DIR "/mirelo/resources/Mirelo.res");
    // Comparing the helper's answer as a string puts whatever it reports into the failure message.
    EXPECT_EQ(kvtest::ResourcesDifferFromResFile(module_, compiled), "");
}

TEST_F(ResourceRecords, EachStartsWithItsCountAndHoldsExactlyTheExpectedBytes)
{
    for (const Record& rec : Records()) {
        SCOPED_TRACE(std::string(rec.type) + " " + std::to_string(rec.number));
        // These types go by name, unlike the numbered standard ones.
        const std::string data = Find(RSType::Named(rec.type), rec.number);
        // The four bytes are the count in front of the body. This is an ASSERT because the next
        // reads need those bytes, so a record of the wrong size ends the test and the records
        // after it go unchecked.
        ASSERT_EQ(data.size(), 4 + rec.body.size());
        EXPECT_EQ(restest::U32At(data, 0), rec.count);
        // Checks the table and not the module: if this fails while the body matches, the number in
        // the table is what needs correcting.
        EXPECT_EQ(rec.count, rec.body.size()) << "the table disagrees with itself";
        EXPECT_EQ(data.substr(4), rec.body);
    }
}

TEST_F(ResourceRecords, ModuleHoldsExactlyTheseResourcesAllInUsEnglish)
{
    // Both lists use the form "type name", such as "STRS 32500", so that one comparison finds
    // missing, surplus and renumbered resources alike. A new resource in the module has to be
    // entered in Records or among the standard ones.
    std::vector<std::string> expected;
    for (const Record& rec : Records())
        expected.push_back(std::string(rec.type) + " " + std::to_string(rec.number));
    // Windows' own types by number: 2 is a bitmap, 3 an icon, 14 an icon group and 16 the version
    // block.
    for (const char* standard : {"2 32501", "3 1", "3 2", "14 1", "16 1"})
        expected.push_back(standard);

    std::vector<std::string> found;
    RSForEachResource(module_, [&](const RSResource& r) {
        // A type or a name is either a text or a number, and the text is taken where there is one.
        // A resource that went by a text in place of its number would thus show up as a
        // difference.
        const std::string type = r.type.name.empty() ? std::to_string(r.type.number) : r.type.name;
        const std::string name = r.nameText.empty() ? std::to_string(r.number) : r.nameText;
        found.push_back(type + " " + name);
        EXPECT_EQ(r.language, kRSLangEnUS) << type << " " << name;
    });

    // Sorting makes the order of enumeration irrelevant. Duplicates stay in the lists, so a
    // resource that turned up twice would still break the equality, which a set would hide.
    std::sort(expected.begin(), expected.end());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);
}

// The alerts read their texts one by one from the active module.
TEST_F(ResourceRecords, MessagesReadOneByOneKeepTheirEdges)
{
    // The reads below ask for kRSActiveModule, so the module has to be made active first.
    const RSModuleId previous = RSSetActiveModule(module_);
    std::vector<std::string> read;
    // Room enough for the longest message, which has 254 characters.
    char buffer[512];
    // Strings count from 1, and the loop runs until the first number that yields none. It does not
    // know how many to expect; a missing or surplus one comes out in the comparison below.
    for (int16_t i = 1; RSGetIndString(buffer, 32508, i, kRSActiveModule, 0); ++i)
        read.emplace_back(buffer);
    // Put back before the ASSERT, which leaves the test when it fails and would otherwise keep
    // this module active for later tests.
    RSSetActiveModule(previous);

    // Has to hold before the fixed positions below are read, since a shorter list would not have
    // them. The vector counts from 0, so message 17 is read[16].
    ASSERT_EQ(read, std::vector<std::string>(std::begin(kMessages), std::end(kMessages)));
    EXPECT_EQ(read[16].back(), ' ');               // 17 ends with a space
    EXPECT_NE(read[6].find("\"%s\""), std::string::npos);  // 7 is a format
    EXPECT_EQ(read[7].size(), 254u);               // 8 is the longest
}

}  // namespace
