// The build's warnings about collection macros that the add-on would write other than
// their author meant, each with the source line that causes it.
#include <gtest/gtest.h>

#include "kvhost/part/PartSource.h"
#include "kvhost/part/SourceChecks.h"

namespace kvhost {
namespace {

PartSource Parsed(const std::string& name, const std::string& text)
{
    PartSource source;
    std::string error;
    EXPECT_TRUE(ParsePartSource(text, name + ".part", &source, &error)) << error;
    return source;
}

const std::string kType = "part Typ\nparent Mirelo-Vorlage\n"
                          "param coll_guid text unid-of Sammlung \"\"\nparam coll_name text \"Sammlung.qbm\" \"\"\n";
const std::string kParams = "param A length 1 \"\"\nparam qb_ptype text \"\" \"\"\n";

TEST(CollectionMacroChecks, EachFaultIsWarnedAboutAtItsLine)
{
    struct Case {
        const char* what;
        std::string macro;
        std::vector<std::string> warnings;  // each after "Sammlung.part:"
    } cases[] = {
        {"a sound macro", "part Sammlung\n" + kParams +
             "section 2DSC <<END\n! Vorlage:\n![MACRO_CALL\n!call \"T.qbm\" parameters A=A, B=2 ! A=Breite\n"
             "!end\n!MACRO_CALL]\nEND\n",
         {}},
        {"no qb_ptype", "part Sammlung\nparam A length 1 \"\"\n",
         {"1: the collection macro 'Sammlung' (the coll_guid of 'Typ') has no parameter qb_ptype"}},
        {"qb_ptype not a text", "part Sammlung\nparam qb_ptype length 1 \"\"\n",
         {"2: the parameter qb_ptype of the collection macro 'Sammlung' is not a text"}},
        {"a parameter the macro lacks, across lines and letter case",
         "part Sammlung\n" + kParams +
             "section 2DSC <<END\n![MACRO_CALL\n!call \"T.qbm\" PARAMETERS a=a,\n!  Holzart=Holzart, X=\"x=y\"\n"
             "!end\n!MACRO_CALL]\nEND\n",
         {"7: the call template hands over Holzart=Holzart, but the collection macro 'Sammlung' has no parameter "
          "Holzart"}},
        {"no end marker", "part Sammlung\n" + kParams + "section 3DSC <<END\nblock 1,1,1\n![MACRO_CALL\n!call \"T.qbm\"\nEND\n",
         {"6: the 3D script's \"[MACRO_CALL\" has no \"MACRO_CALL]\" after it"}},
        {"markers named in a comment above the block",
         "part Sammlung\n" + kParams +
             "section 2DSC <<END\n! Die Vorlage steht zwischen [MACRO_CALL und MACRO_CALL]:\n![MACRO_CALL\n"
             "!call \"T.qbm\" parameters A=A\n!MACRO_CALL]\nEND\n",
         {"5: the 2D script's first \"[MACRO_CALL\" stands in text, and the add-on takes the call template from there"}},
        {"an end marker named before the block",
         "part Sammlung\n" + kParams + "section 2DSC <<END\n! endet mit MACRO_CALL]\n![MACRO_CALL\n!call \"T.qbm\"\n"
                                       "!MACRO_CALL]\nEND\n",
         {"5: the 2D script's text names the marker \"MACRO_CALL]\" before its call template block"}},
        // The 3D script's template is used only where the 2D script gives none.
        {"the template the add-on uses",
         "part Sammlung\n" + kParams +
             "section 2DSC <<END\n![MACRO_CALL\n!call \"T.qbm\" parameters A=A\n!MACRO_CALL]\nEND\n"
             "section 3DSC <<END\n![MACRO_CALL\n!call \"T.qbm\" parameters A=Z\n!MACRO_CALL]\nEND\n",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> warnings = CollectionMacroWarnings({Parsed("Typ", kType), Parsed("Sammlung", c.macro)});
        ASSERT_EQ(warnings.size(), c.warnings.size()) << (warnings.empty() ? "" : warnings.front());
        for (size_t i = 0; i < warnings.size(); ++i)
            EXPECT_EQ(warnings[i].rfind("Sammlung.part:" + c.warnings[i], 0), 0u) << warnings[i];
    }
}

// Alone, a macro is known by its qb_ptype; a part that is no macro is not checked.
TEST(CollectionMacroChecks, OnlyCollectionMacrosAreChecked)
{
    const std::string block = "section 2DSC <<END\n! ab [MACRO_CALL\nEND\n";
    EXPECT_EQ(CollectionMacroWarnings({Parsed("Sammlung", "part Sammlung\n" + kParams + block)}).size(), 2u);
    EXPECT_EQ(CollectionMacroWarnings({Parsed("Lampe", "part Lampe\n" + block)}).size(), 0u);
    EXPECT_EQ(CollectionMacroWarnings({Parsed("Sammlung", "part Sammlung\nparam A length 1 \"\"\n")}).size(), 0u);
}

// A library part printed as `korvan part show` does names its macro and its parent by
// unique ID: the macro is known by its identity, and a component that carries its
// type's coll_guid and derives from it by unique ID is no container type.
TEST(CollectionMacroChecks, BuiltPartsAreToldApartByTheirIdentities)
{
    const std::string typeID = "{11111111-1111-1111-1111-111111111111}-{22222222-2222-2222-2222-222222222222}";
    const std::string macroID = "{33333333-3333-3333-3333-333333333333}-{44444444-4444-4444-4444-444444444444}";
    const std::string naming = "param coll_guid text \"" + macroID + "\" \"\"\nparam coll_name text \"Sammlung.qbm\" \"\"\n";
    const PartSource component = Parsed("Bauteil", "part Bauteil\nparent " + typeID + "\n" + naming);
    const PartSource type = Parsed("Typ", "part Typ\nidentity " + typeID + "\n" + naming);
    struct Case {
        const char* what;
        std::string macroIdentity;
        size_t warnings;
    } cases[] = {{"the identity coll_guid names", macroID, 1}, {"another identity", "{55555555-5555-5555-5555-555555555555}-{66666666-6666-6666-6666-666666666666}", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PartSource macro = Parsed("Sammlung", "part Sammlung\nidentity " + c.macroIdentity + "\n");
        const std::vector<std::string> warnings = CollectionMacroWarnings({component, type, macro});
        ASSERT_EQ(warnings.size(), c.warnings);
        if (c.warnings) {
            EXPECT_NE(warnings[0].find("(the coll_guid of 'Typ')"), std::string::npos) << warnings[0];
        }
    }
}

} // namespace
} // namespace kvhost
