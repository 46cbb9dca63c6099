// Container discovery: which library parts become catalogue entries, and with what.
#include <cstring>

#include "CatalogueFixture.h"
#include "TemplatePart.h"
#include "kvhost/part/LibPartFile.h"
#include "kvhost/system/FileSystem.h"
#include "kvplatform/Debug.h"

namespace cattest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Ten parts might look like containers, and each of the eight rejected ones breaks a different
// condition, so a wrong entry in the result points to the check that failed.
TEST_F(CatalogueTest, OnlyDirectSubtypesNamingAnExistingMacroBecomeEntriesInLibraryOrder)
{
    const kvtest::PartSpec macro = Macro("a-Sammlung.qbm");
    const kvtest::PartSpec window = Container("b-Fenster.qbm", macro.UnIDText(), "a-Sammlung.qbm");
    library_.Add(macro);
    library_.Add(window);
    library_.Add(Container("c-OhneName.qbm", macro.UnIDText(), ""));
    library_.Add(Container("d-OhneGuid.qbm", "", "a-Sammlung.qbm"));
    // The identity finds the macro, but the name given is not the macro's file name; both must
    // agree.
    library_.Add(Container("e-AndererName.qbm", macro.UnIDText(), "x-Anders.qbm"));
    // The reverse case: the name is right, but no loaded part has this identity.
    library_.Add(Container("f-Unbekannt.qbm", kvtest::PartSpec("x.qbm").UnIDText(), "a-Sammlung.qbm"));
    // The file names compare without regard to case; a second container of the same
    // macro is an entry of its own.
    const kvtest::PartSpec door = Container("g-Tuer.qbm", macro.UnIDText(), "A-SAMMLUNG.QBM");
    library_.Add(door);
    // Its parameters are valid, so only its descent rules it out: the template is its grandparent,
    // not its parent.
    library_.Add(Component("h-Enkel.qbm", window).TemplateParams(macro.UnIDText(), "a-Sammlung.qbm"));
    // Valid parameters again, but the parent is the macro, and the template is not among its
    // ancestors.
    library_.Add(kvtest::PartSpec("i-Waise.qbm")
                     .Parent(macro.Id())
                     .TemplateParams(macro.UnIDText(), "a-Sammlung.qbm"));
    library_.Add(kvtest::PartSpec("j-OhneParameter.qbm").Parent(kvtest::TemplateUnID()));
    // coll_guid alone is not enough; here coll_name is missing altogether, whereas c-OhneName has
    // it empty.
    library_.Add(kvtest::PartSpec("k-NurGuid.qbm")
                     .Parent(kvtest::TemplateUnID())
                     .Text("coll_guid", macro.UnIDText()));
    Load();

    EXPECT_EQ(Scan(), 2);
    EXPECT_EQ(Manager().GetContainerCount(), 2);
    EXPECT_THAT(Catalogue(), ElementsAre("b-Fenster:", "g-Tuer:"));

    const SCollMacroId& first = Manager().collMacros[0];
    EXPECT_TRUE(first.valid);
    EXPECT_STREQ(first.collName, "a-Sammlung.qbm");
    EXPECT_EQ(first.collGuid, macro.UnIDText());
    EXPECT_EQ(first.subtypeUnID, window.UnIDText());
    EXPECT_EQ(first.subtypeIndex, IndexOf("b-Fenster.qbm"));
    const SCollMacroId& second = Manager().collMacros[1];
    // The entry keeps the name as the container spells it, not as the macro's file is called.
    EXPECT_STREQ(second.collName, "A-SAMMLUNG.QBM");
    EXPECT_EQ(second.collGuid, macro.UnIDText());
    EXPECT_EQ(second.subtypeUnID, door.UnIDText());
    EXPECT_EQ(second.subtypeIndex, IndexOf("g-Tuer.qbm"));
}

TEST_F(CatalogueTest, LibraryWithoutContainersGivesAnEmptyCatalogue)
{
    library_.Add(Macro("Sammlung.qbm"));
    Load();
    EXPECT_EQ(Scan(), 0);
    EXPECT_EQ(Manager().GetContainerCount(), 0);
    EXPECT_THAT(Catalogue(), IsEmpty());
}

TEST_F(CatalogueTest, EveryScanReplacesTheWholeCatalogue)
{
    const kvtest::PartSpec macro = Macro("Sammlung.qbm");
    library_.Add(macro);
    library_.Add(Container("Fenster.qbm", macro.UnIDText(), "Sammlung.qbm"));
    Load();
    ASSERT_EQ(Scan(), 1);
    LibPartMainData member;
    // An invented member marks the old entry. A scan that kept or extended the catalogue would
    // still show it, or would count two entries.
    ASSERT_TRUE(Manager().collMacros[0].members.Append(member.Set(7, "Teil.qbm")));

    EXPECT_EQ(Scan(), 1);
    EXPECT_THAT(Catalogue(), ElementsAre("Fenster:"));
}

TEST_F(CatalogueTest, ParameterValuesLongerThanTheirFieldsPassTheContainerOver)
{
    // 27 + 4 = 31 characters, the longest name that fits; the next one has 28 + 4 = 32.
    const std::string name31 = std::string(27, 'n') + ".qbm";
    const std::string name32 = std::string(28, 'm') + ".qbm";
    const kvtest::PartSpec macro31 = Macro(name31);
    const kvtest::PartSpec macro32 = Macro(name32);
    library_.Add(macro31);
    library_.Add(macro32);
    // A cut value could never name its macro: these are no entries.
    library_.Add(Container("a-Guid137.qbm", macro31.UnIDText() + std::string(60, 'x'), name31));
    // The text still begins with the macro's full identity, so accepting a matching beginning
    // would wrongly make this an entry.
    library_.Add(Container("b-Guid300.qbm", macro31.UnIDText() + std::string(223, 'x'), name31));
    // A macro of exactly this name and identity is loaded, so the one character too many is the
    // only reason to pass the container over.
    library_.Add(Container("c-Name32.qbm", macro32.UnIDText(), name32));
    // The first 31 characters are exactly macro31's name. A value silently cut to its field would
    // match here, so the length has to be noticed before the comparison.
    library_.Add(Container("d-Name300.qbm", macro31.UnIDText(), name31 + std::string(269, 'y')));
    // A value that fills its field exactly fits.
    library_.Add(Container("e-Name31.qbm", macro31.UnIDText(), name31));
    Load();

    EXPECT_EQ(Scan(), 1);
    EXPECT_THAT(Catalogue(), ElementsAre("e-Name31:"));
    EXPECT_EQ(Manager().collMacros[0].collName, name31);
}

// The sink's context is the std::string to collect into; texts are appended as they come, so one
// string holds the whole output.
void CollectDebugLine(const char* text, void* lines)
{
    static_cast<std::string*>(lines)->append(text);
}

// A container subtype whose coll_guid names the template, itself, another container
// subtype, a component or a part derived from one is no entry: the refresh would replace that part's scripts
// by macro calls. So is one naming a component whose own container subtype is not
// loaded, known by the container parameters it carries. Each is passed over with a
// debug line, and nothing is written.
TEST_F(CatalogueTest, AContainerNamingAPartTheAddOnNeverWritesIntoIsPassedOver)
{
    const kvtest::PartSpec macro = Macro("a-Sammlung.qbm");
    const kvtest::PartSpec box = Container("b-Kiste.qbm", macro.UnIDText(), "a-Sammlung.qbm");
    const kvtest::PartSpec part = Component("c-Teil.qbm", box);
    // Built in two steps, because its coll_guid is its own identity, which exists only once the
    // part does.
    kvtest::PartSpec self("d-Selbst.qbm");
    self.Parent(kvtest::TemplateUnID()).TemplateParams(self.UnIDText(), "d-Selbst.qbm");
    library_.Add(macro);
    library_.Add(box);
    library_.Add(part);
    library_.Add(self);
    library_.Add(Component("e-SelbstTeil.qbm", self));
    // A variant the designer derived from a saved component.
    kvtest::PartSpec variant("i-Variante.qbm");
    // Derived from a component, so it is two levels below a container subtype, yet it carries
    // parameters that name a real macro.
    variant.Parent(part.Id()).TemplateParams(macro.UnIDText(), "a-Sammlung.qbm");
    library_.Add(variant);
    // Never added to library_, so the parent of k-Fremd is not loaded and only the parameters of
    // that part can give it away.
    const kvtest::PartSpec notLoaded = Container("x-Fort.qbm", macro.UnIDText(), "a-Sammlung.qbm");
    const kvtest::PartSpec stray = Component("k-Fremd.qbm", notLoaded);
    library_.Add(stray);
    struct Case {
        const char* container;
        std::string guid, name;  // what its coll_guid and coll_name name
        const char* kind;
    };
    // The template must stay first: the file comparison at the end leaves out index 0. For the
    // others, name is both the coll_name and the file whose bytes must not change.
    const Case cases[] = {
        {"f-Vorlage", kvhost::UnIDText(kvtest::TemplateUnID()), "Mirelo-Vorlage.qbm", "the add-on's template"},
        {"d-Selbst", self.UnIDText(), "d-Selbst.qbm", "a container subtype"},
        {"g-AndererTyp", box.UnIDText(), "b-Kiste.qbm", "a container subtype"},
        {"h-Bestandteil", part.UnIDText(), "c-Teil.qbm", "a component"},
        {"j-VarianteTyp", variant.UnIDText(), "i-Variante.qbm", "a part derived from a component"},
        {"l-FremderTyp", stray.UnIDText(), "k-Fremd.qbm",
         "a part that carries coll_guid and coll_name, as a component does"},
    };
    // d-Selbst is in the library already, added above as self.
    for (const Case& c : cases)
        if (std::string(c.container) != "d-Selbst")
            library_.Add(Container(std::string(c.container) + ".qbm", c.guid, c.name));
    Load();
    // The result of the read is ignored on purpose, since the template has no file to read.
    const auto bytes = [&](const std::string& name) {
        std::vector<uint8_t> content;
        std::string error;
        kvhost::ReadWholeFile(library_.PathOf(name), &content, &error);
        return content;
    };
    // Taken before the notification, as the refresh is what could overwrite these files.
    std::vector<std::vector<uint8_t>> before;
    for (const Case& c : cases)
        before.push_back(bytes(c.name));

    std::string debug;
    // Set after Load, which drops debug output and would undo an earlier sink.
    DBSetSink(CollectDebugLine, &debug);
    // A whole-library refresh rather than a bare scan, because the scan alone would not show
    // whether a macro update writes into a wrong part.
    Notify(0);
    DBSetSink(nullptr, nullptr);
    // b-Kiste collects its direct subtype only; i-Variante, derived from c-Teil, is not a member.
    EXPECT_THAT(Catalogue(), ElementsAre("b-Kiste: c-Teil.qbm"));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.container);
        // The complete line is expected. For g-AndererTyp it says that its coll_guid names a
        // container subtype, "b-Kiste.qbm".
        const std::string line = std::string("Mirelo: container subtype \"") + c.container + "\" (#" +
                                 std::to_string(IndexOf(std::string(c.container) + ".qbm")) +
                                 ") passed over: its coll_guid names " + c.kind + ", \"" + c.name +
                                 "\", not a collection macro; the add-on never writes into it\n";
        EXPECT_NE(debug.find(line), std::string::npos) << debug;
        if (i > 0) {  // the template has no file
            EXPECT_EQ(bytes(c.name), before[i]);
        }
    }
    // The one accepted entry may have its macro written, and no other part may appear in the
    // journal.
    for (const int32_t written : Written())
        EXPECT_EQ(written, IndexOf("a-Sammlung.qbm"));
}

TEST_F(CatalogueTest, GetTypeNameCopiesTheNameOfAValidEntryOnly)
{
    const kvtest::PartSpec macro = Macro("Sammlung.qbm");
    library_.Add(macro);
    library_.Add(Container("Fenster.qbm", macro.UnIDText(), "Sammlung.qbm"));
    Load();
    ASSERT_EQ(Scan(), 1);

    // The preset text shows that a refused call leaves the caller's buffer as it was.
    char buffer[32] = "alt";
    // With a single entry, index 1 is the first one past the end.
    EXPECT_FALSE(Manager().GetTypeName(1, buffer));
    EXPECT_STREQ(buffer, "alt");
    EXPECT_FALSE(Manager().GetTypeName(0, nullptr));
    EXPECT_TRUE(Manager().GetTypeName(0, buffer));
    EXPECT_STREQ(buffer, "Fenster");

    // The entry stays in the catalogue and keeps its name; clearing the flag alone must make the
    // call refuse.
    Manager().collMacros[0].valid = false;
    std::strcpy(buffer, "x");
    EXPECT_FALSE(Manager().GetTypeName(0, buffer));
    EXPECT_STREQ(buffer, "x");
}

} // namespace
} // namespace cattest
