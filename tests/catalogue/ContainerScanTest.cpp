// Container discovery: which library parts become catalogue entries, and with what.
#include <cstring>

#include "CatalogueFixture.h"
#include "TemplatePart.h"

namespace cattest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(CatalogueTest, OnlyDirectSubtypesNamingAnExistingMacroBecomeEntriesInLibraryOrder)
{
    const kvtest::PartSpec macro = Macro("a-Sammlung.qbm");
    const kvtest::PartSpec window = Container("b-Fenster.qbm", macro.UnIDText(), "a-Sammlung.qbm");
    library_.Add(macro);
    library_.Add(window);
    library_.Add(Container("c-OhneName.qbm", macro.UnIDText(), ""));
    library_.Add(Container("d-OhneGuid.qbm", "", "a-Sammlung.qbm"));
    library_.Add(Container("e-AndererName.qbm", macro.UnIDText(), "x-Anders.qbm"));
    library_.Add(Container("f-Unbekannt.qbm", kvtest::PartSpec("x.qbm").UnIDText(), "a-Sammlung.qbm"));
    // The file names compare without regard to case; a second container of the same
    // macro is an entry of its own.
    const kvtest::PartSpec door = Container("g-Tuer.qbm", macro.UnIDText(), "A-SAMMLUNG.QBM");
    library_.Add(door);
    library_.Add(Component("h-Enkel.qbm", window).TemplateParams(macro.UnIDText(), "a-Sammlung.qbm"));
    library_.Add(kvtest::PartSpec("i-Waise.qbm")
                     .Parent(macro.Id())
                     .TemplateParams(macro.UnIDText(), "a-Sammlung.qbm"));
    library_.Add(kvtest::PartSpec("j-OhneParameter.qbm").Parent(kvtest::TemplateUnID()));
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
    ASSERT_TRUE(Manager().collMacros[0].members.Append(member.Set(7, "Teil.qbm")));

    EXPECT_EQ(Scan(), 1);
    EXPECT_THAT(Catalogue(), ElementsAre("Fenster:"));
}

TEST_F(CatalogueTest, ParameterValuesLongerThanTheirFieldsPassTheContainerOver)
{
    const std::string name31 = std::string(27, 'n') + ".qbm";
    const std::string name32 = std::string(28, 'm') + ".qbm";
    const kvtest::PartSpec macro31 = Macro(name31);
    const kvtest::PartSpec macro32 = Macro(name32);
    library_.Add(macro31);
    library_.Add(macro32);
    // A cut value could never name its macro: these are no entries.
    library_.Add(Container("a-Guid137.qbm", macro31.UnIDText() + std::string(60, 'x'), name31));
    library_.Add(Container("b-Guid300.qbm", macro31.UnIDText() + std::string(223, 'x'), name31));
    library_.Add(Container("c-Name32.qbm", macro32.UnIDText(), name32));
    library_.Add(Container("d-Name300.qbm", macro31.UnIDText(), name31 + std::string(269, 'y')));
    // A value that fills its field exactly fits.
    library_.Add(Container("e-Name31.qbm", macro31.UnIDText(), name31));
    Load();

    EXPECT_EQ(Scan(), 1);
    EXPECT_THAT(Catalogue(), ElementsAre("e-Name31:"));
    EXPECT_EQ(Manager().collMacros[0].collName, name31);
}

TEST_F(CatalogueTest, GetTypeNameCopiesTheNameOfAValidEntryOnly)
{
    const kvtest::PartSpec macro = Macro("Sammlung.qbm");
    library_.Add(macro);
    library_.Add(Container("Fenster.qbm", macro.UnIDText(), "Sammlung.qbm"));
    Load();
    ASSERT_EQ(Scan(), 1);

    char buffer[32] = "alt";
    EXPECT_FALSE(Manager().GetTypeName(1, buffer));
    EXPECT_STREQ(buffer, "alt");
    EXPECT_FALSE(Manager().GetTypeName(0, nullptr));
    EXPECT_TRUE(Manager().GetTypeName(0, buffer));
    EXPECT_STREQ(buffer, "Fenster");

    Manager().collMacros[0].valid = false;
    std::strcpy(buffer, "x");
    EXPECT_FALSE(Manager().GetTypeName(0, buffer));
    EXPECT_STREQ(buffer, "x");
}

} // namespace
} // namespace cattest
