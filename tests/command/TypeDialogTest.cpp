// The type dialog on its own: which clicks end it, and the state it leaves.
#include <gtest/gtest.h>

#include "InProcessAddOn.h"
#include "catalogue/CollMacroManager.h"
#include "command/DlgTypeList.h"
#include "frame/AddOnState.h"
#include "frame/BoundedCopy.h"
#include "kvplatform/UiDriver.h"
#include "resources/ResourceModule.h"

namespace {

class TypeDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        mirelo::gResModule = RSAddModule(mirelo::ResourceModule("Mirelo test"));
    }
    void TearDown() override
    {
        RSRemoveModule(mirelo::gResModule);
        mirelo::gResModule = kRSNoModule;
    }

    kvtest::ScriptedUser ui;
    CCollMacroManager catalogue;
};

struct Clicks {
    const char* name;
    std::vector<std::string> answers;
    int16_t result;
    size_t actions;  // what the dialog saw before it closed
};

// By name: printed as raw bytes, the record's padding would be read uninitialised.
void PrintTo(const Clicks& clicks, std::ostream* out)
{
    *out << clicks.name;
}

class TypeDialogClicks : public TypeDialog, public ::testing::WithParamInterface<Clicks> {};

TEST_P(TypeDialogClicks, EndOnlyOnTheButtonsAndTheCloseBox)
{
    for (const std::string& answer : GetParam().answers)
        ui.AddAnswer(answer);
    CDlgTypeList dialog(&catalogue);
    dialog.selectedIndex = 7;

    EXPECT_EQ(dialog.RunModal(), GetParam().result);

    EXPECT_EQ(dialog.dialogId, CDlgTypeList::kDialogId);
    EXPECT_EQ(dialog.state, 0);
    EXPECT_EQ(dialog.selectedIndex, 0);
    ASSERT_FALSE(ui.Events().empty());
    EXPECT_EQ(ui.Events()[0].kind, KV::UiEvent::Dialog);
    EXPECT_EQ(ui.Events()[0].actions.size(), GetParam().actions);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TypeDialogClicks,
    ::testing::Values(Clicks{"Cancel", {"click Abbrechen"}, 2, 1},
                      Clicks{"CloseBox", {"cancel"}, 2, 1},
                      Clicks{"TextPopupAndSeparatorKeepItOpen",
                             {"click 3", "click 4", "click 5", "click Abbrechen"}, 2, 4}),
    [](const ::testing::TestParamInfo<Clicks>& param) { return std::string(param.param.name); });

TEST_F(TypeDialog, ShowsItsTitleLabelAndButtonsFromTheAddOnsResources)
{
    ui.AddAnswer("click Abbrechen");
    const RSModuleId before = RSGetActiveModule();
    CDlgTypeList dialog(&catalogue);
    dialog.RunModal();

    EXPECT_EQ(RSGetActiveModule(), before);
    ASSERT_EQ(ui.Events().size(), 1u);
    const KV::DialogView& view = ui.Events()[0].dialog;
    EXPECT_EQ(view.title, "Komponenten-Typ ausw\xE4hlen");
    ASSERT_EQ(view.items.size(), 5u);
    EXPECT_EQ(view.items[0].text, "Ausw\xE4hlen");
    EXPECT_EQ(view.items[1].text, "Abbrechen");
    EXPECT_EQ(view.items[2].text, "Verf\xFCgbare Typen:");
    EXPECT_TRUE(view.items[3].entries.empty());
}

// Every entry the catalogue holds as a type is offered, also one whose components the
// last refresh could not all collect: only an entry that is not valid, or has no name,
// has none. The values stay the catalogue indices.
TEST_F(TypeDialog, OffersEveryValidEntryAlsoOneWithIncompleteMembers)
{
    struct Entry {
        const char* name;
        bool valid;
        bool membersIncomplete;
    } entries[] = {
        {"Regal-Typ", true, false},
        {"Schrank-Typ", true, true},
        {"Nicht-gueltig", false, false},
        {"", true, false},
    };
    for (const Entry& e : entries) {
        SCollMacroId entry;
        entry.valid = e.valid;
        entry.membersIncomplete = e.membersIncomplete;
        mirelo::CopyText(entry.typeName, e.name);
        ASSERT_TRUE(catalogue.collMacros.Append(entry));
    }
    catalogue.containerCount = int32_t(catalogue.collMacros.Count());

    ui.AddAnswer("select Schrank-Typ");
    ui.AddAnswer("click Ausw\xC3\xA4hlen");
    CDlgTypeList dialog(&catalogue);
    EXPECT_EQ(dialog.RunModal(), CDlgTypeList::kSelectButton);
    ASSERT_FALSE(ui.Events().empty());
    EXPECT_EQ(ui.Events()[0].dialog.items[3].entries, (std::vector<std::string>{"Regal-Typ", "Schrank-Typ"}));
    EXPECT_EQ(dialog.GetSelectedIndex(), 1);
}

} // namespace
