/*
 * Runs modal dialogs and alerts against a scripted driver that stands in for the user. The fixture
 * loads a dialog resource into a module, makes it active and installs the driver; a test then
 * queues answers, runs the dialog and compares the messages its callback got with the events the
 * driver kept. The active module and the driver are global state, so the fixture sets them before
 * each test and puts them back after it. Answers have to be queued before the dialog runs, because
 * the call returns only when the dialog has ended.
 */
#include <memory>

#include <gtest/gtest.h>

#include "DialogFixture.h"
#include "kvplatform/DG.h"
#include "kvplatform/Debug.h"
#include "kvplatform/Resources.h"
#include "kvplatform/UiDriver.h"

namespace {

using namespace kvtest;

// Appends rather than assigns, so output that arrives in several pieces is kept whole. The context
// must be a std::string that lives until the sink is taken off.
void Collect(const char* text, void* context) { *static_cast<std::string*>(context) += text; }

// The dialog resource in a module of its own, active during each test, with a
// scripted driver installed.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResFileBuilder resFile;
        resFile.Add("QBDG", uint16_t(kTypeDialog), kRSLangEnUS, TypeDialogResource());
        module_ = std::make_unique<ScopedModule>(resFile.Bytes(), "Dialogs.kvx");
        previous_ = RSSetActiveModule(module_->Id());
        KV::SetUiDriver(&driver_);
    }
    void TearDown() override
    {
        // The driver and the module are members and die with the fixture after this, so the global
        // state must let go of both first.
        KV::SetUiDriver(nullptr);
        RSSetActiveModule(previous_);
    }

    int16_t Run(RecordingCallback& callback)
    {
        // The callback travels as the user data pointer and is cast back in Call, so it must
        // outlive the dialog.
        return DGModalDialog(kTypeDialog, RecordingCallback::Call, &callback);
    }

    KV::ScriptedUiDriver driver_;
    std::unique_ptr<ScopedModule> module_;
    RSModuleId previous_ = kRSNoModule;
};

// Ends on item 1 (confirm) and item 2 (cancel), like the type dialog.
int16_t ConfirmOrCancel(int16_t, int16_t item) { return item == 1 || item == 2 ? item : 0; }

TEST_F(DialogTest, SendsInitClicksAndCloseInOrderAndReturnsTheClosingItem)
{
    // Item 3 is the label: its click reaches the callback, which answers 0, and the dialog stays
    // open. The second answer names the button by its title and closes the dialog as item 1.
    driver_.AddAnswer("click 3");
    driver_.AddAnswer("click Auswählen");
    RecordingCallback callback;
    callback.onClick = ConfirmOrCancel;

    EXPECT_EQ(Run(callback), 1);
    ASSERT_EQ(callback.messages.size(), 4u);
    const int16_t id = callback.messages[0].dialogId;
    EXPECT_NE(id, kTypeDialog) << "the open dialog has an id of its own";
    EXPECT_NE(id, 0);
    EXPECT_EQ(callback.messages, (std::vector<Message>{
                                     {kDGMsgInit, id, 0},
                                     {kDGMsgClick, id, 3},
                                     {kDGMsgClick, id, 1},
                                     {kDGMsgClose, id, 1},
                                 }));
    // One event stands for the whole dialog, not for each click.
    ASSERT_EQ(driver_.Events().size(), 1u);
    EXPECT_EQ(driver_.Events()[0].result, 1);
    EXPECT_EQ(driver_.Events()[0].dialog.title, "Komponenten-Typ ausw\xE4hlen");
}

TEST_F(DialogTest, PopupShowsExactlyTheEntriesAddedAndReportsTheChoice)
{
    // The popup holds the ü as the single byte 0xFC, so the entry is found only if the driver
    // matches its answer to Windows-1252 texts.
    driver_.AddAnswer("select Tür");
    driver_.AddAnswer("click 1");
    RecordingCallback callback;
    int16_t selectedAtInit = -1;
    int16_t selectedAtClick = -1;
    int32_t valueAtClick = -1;
    callback.onInit = [&](int16_t id) {
        FillPopup(id, {{"stale", 9}});
        FillPopup(id, {{"Fenster", 0}, {"T\xFCr", 2}});  // the second fill starts afresh
        selectedAtInit = dgFt->PopupGetSelected(id, kPopupItem);
        EXPECT_EQ(dgFt->PopupGetSelected(kTypeDialog, kPopupItem), 0) << "the resource id is no dialog id";
    };
    callback.onClick = [&](int16_t id, int16_t item) -> int16_t {
        // Both results are 2 but mean different things: the selection is a position counted from
        // 1, the value is the number stored with the entry.
        selectedAtClick = dgFt->PopupGetSelected(id, kPopupItem);
        valueAtClick = dgFt->PopupGetEntryValue(id, kPopupItem, selectedAtClick);
        return item == 1 ? 1 : 0;
    };

    EXPECT_EQ(Run(callback), 1);
    EXPECT_EQ(selectedAtInit, 1) << "the first entry is selected by default";
    EXPECT_EQ(selectedAtClick, 2);
    EXPECT_EQ(valueAtClick, 2);
    const int16_t id = callback.messages[0].dialogId;
    EXPECT_EQ(callback.messages[1], (Message{kDGMsgChange, id, kPopupItem}));

    // The event shows the dialog after the choice, not as it was opened. Its items count from 0,
    // so items[3] is popup item 4.
    const KV::DialogView& shown = driver_.Events()[0].dialog;
    ASSERT_EQ(shown.items.size(), 5u);
    EXPECT_EQ(shown.items[3].entries, (std::vector<std::string>{"Fenster", "T\xFCr"}));
    EXPECT_EQ(shown.items[3].selectedEntry, 2);
    EXPECT_EQ(dgFt->PopupGetSelected(id, kPopupItem), 0) << "the dialog is gone after it closed";
}

TEST_F(DialogTest, PopupEntryPositions)
{
    driver_.AddAnswer("cancel");
    RecordingCallback callback;
    callback.onInit = [](int16_t id) {
        FillPopup(id, {{"a", 1}, {"b", 2}, {"c", 3}});
        // The list becomes new, a, b, c and the selection moves from 1 to 2 along with its entry.
        // Deleting the last entry then leaves new, a, b, so position 3 holds b with value 2.
        dgFt->PopupInsertEntry(id, kPopupItem, 1);  // a new first entry
        dgFt->PopupSetEntryText(id, kPopupItem, 1, "new");
        EXPECT_EQ(dgFt->PopupGetSelected(id, kPopupItem), 2) << "the selection stays on \"a\"";
        dgFt->PopupDeleteEntry(id, kPopupItem, kDGLastEntry);
        dgFt->PopupDeleteEntry(id, kPopupItem, 7);        // no such entry
        dgFt->PopupInsertEntry(id, kPopupItem, 9);        // no such position
        dgFt->PopupSetEntryValue(id, kPopupItem, 9, 99);  // no such entry
        EXPECT_EQ(dgFt->PopupGetEntryValue(id, kPopupItem, 3), 2);
        EXPECT_EQ(dgFt->PopupGetEntryValue(id, kPopupItem, kDGLastEntry), 2);
        EXPECT_EQ(dgFt->PopupGetEntryValue(id, kPopupItem, 4), 0);
        EXPECT_EQ(dgFt->PopupGetSelected(id, 3), 0) << "item 3 is no popup";
    };
    Run(callback);
    EXPECT_EQ(driver_.Events()[0].dialog.items[3].entries, (std::vector<std::string>{"new", "a", "b"}));
}

// An answer of 0 keeps a dialog open after an ordinary click but not after the close box, which
// comes as item -1. If the callback answers that click with another item, such as 2, that item
// becomes the result.
TEST_F(DialogTest, CloseBoxEndsTheDialogWhenTheCallbackKeepsItOpen)
{
    RecordingCallback callback;  // answers 0 to everything
    EXPECT_EQ(Run(callback), -1) << "no answers left: cancelled";
    const int16_t id = callback.messages[0].dialogId;
    EXPECT_EQ(callback.messages, (std::vector<Message>{{kDGMsgInit, id, 0}, {kDGMsgClick, id, -1}, {kDGMsgClose, id, -1}}));

    KV::SetUiDriver(nullptr);
    RecordingCallback withoutDriver;
    withoutDriver.onClick = [](int16_t, int16_t item) -> int16_t { return item == -1 ? 2 : 0; };
    EXPECT_EQ(Run(withoutDriver), 2) << "without a driver the dialog is cancelled";
    EXPECT_EQ(withoutDriver.messages.back().item, 2);
}

TEST_F(DialogTest, NestedDialogsHaveTheirOwnIds)
{
    driver_.AddAnswer("click 3");  // outer: opens the inner dialog
    driver_.AddAnswer("click 2");  // inner
    driver_.AddAnswer("click 1");  // outer
    RecordingCallback inner;
    inner.onClick = ConfirmOrCancel;
    RecordingCallback outer;
    // The inner dialog runs inside the outer one's click handler and takes the next answer from
    // the same queue. Returning 0 for item 3 keeps the outer dialog open for "click 1".
    outer.onClick = [&](int16_t, int16_t item) -> int16_t {
        if (item == 3) {
            EXPECT_EQ(Run(inner), 2);
        }
        return item == 1 ? 1 : 0;
    };
    EXPECT_EQ(Run(outer), 1);
    EXPECT_NE(inner.messages[0].dialogId, outer.messages[0].dialogId);
    ASSERT_EQ(driver_.Events().size(), 2u);
    // Events stand in the order the dialogs opened, so the outer one comes first although it ends
    // last.
    EXPECT_EQ(driver_.Events()[0].result, 1);
    EXPECT_EQ(driver_.Events()[0].actions.size(), 2u);
    EXPECT_EQ(driver_.Events()[1].result, 2);
}

TEST_F(DialogTest, UnreadableResourceReturnsZeroWithoutCallingBack)
{
    std::vector<std::vector<uint8_t>> broken;
    const std::vector<uint8_t> good = TypeDialogResource();
    // Cuts shorter than 4 bytes, the empty one included, do not even hold the whole byte count.
    for (size_t size = 0; size < good.size(); ++size) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(size));
        if (size >= 4)
            cut[0] = uint8_t(size - 4);  // a consistent count: the items themselves end too soon
        broken.push_back(cut);
    }
    std::vector<uint8_t> unknownKind = good;
    // The offset adds up the byte count (4), six 16-bit head values (12), the title with its zero
    // (26), the item count (2) and the item's number (2).
    unknownKind[4 + 12 + 26 + 2 + 2] = 7;  // the first item's kind
    broken.push_back(unknownKind);
    std::vector<uint8_t> countTooLarge = good;
    // The body has 162 bytes, so its count fits in the lowest byte, and one more claims a byte the
    // resource lacks.
    countTooLarge[0] = uint8_t(countTooLarge[0] + 1);
    broken.push_back(countTooLarge);

    for (const std::vector<uint8_t>& bytes : broken) {
        SCOPED_TRACE("resource of " + std::to_string(bytes.size()) + " bytes");
        ResFileBuilder resFile;
        resFile.Add("QBDG", uint16_t(kTypeDialog), kRSLangEnUS, bytes);
        ScopedModule module(resFile.Bytes(), "Broken.kvx");
        RSSetActiveModule(module.Id());
        RecordingCallback callback;
        std::string debug;
        // The sink points to this round's string and must come off before the string ends.
        DBSetSink(Collect, &debug);
        EXPECT_EQ(Run(callback), 0);
        DBSetSink(nullptr, nullptr);
        EXPECT_TRUE(callback.messages.empty());
        EXPECT_NE(debug.find("32501"), std::string::npos);
    }

    // The fixture's good dialog is still loaded here; looking beyond the active module would find
    // it.
    RSSetActiveModule(RSHostModule());  // the dialog is in a module that is not active
    RecordingCallback callback;
    std::string debug;
    DBSetSink(Collect, &debug);
    EXPECT_EQ(Run(callback), 0);
    DBSetSink(nullptr, nullptr);
    EXPECT_TRUE(callback.messages.empty());
    EXPECT_TRUE(driver_.Events().empty());
}

TEST_F(DialogTest, AlertGoesToTheDriverWithThePresentButtons)
{
    driver_.AddAnswer("button Weiter");
    // Absent buttons keep their numbers: the first is null, so the two shown are 2 and 3. The
    // literal is split because "c" is a hex digit and would join the \xFC escape.
    EXPECT_EQ(DGAlert(kDGAlertWarning, "Warnung!", "Zeile 1\r\nZeile 2", nullptr, nullptr, "Zur\xFC" "ck", "Weiter"), 3)
        << "the second present button is button 3";
    ASSERT_EQ(driver_.Events().size(), 1u);
    const KV::AlertView& alert = driver_.Events()[0].alert;
    EXPECT_EQ(alert.kind, kDGAlertWarning);
    EXPECT_EQ(alert.title, "Warnung!");
    EXPECT_EQ(alert.largeText, "Zeile 1\r\nZeile 2");
    EXPECT_FALSE(alert.smallText.has_value());
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Zur\xFC" "ck", "Weiter"}));

    KV::SetUiDriver(nullptr);
    // Without a driver the alert still returns a button, here the first and only one.
    EXPECT_EQ(DGAlert(kDGAlertNote, "Kommentar", "x", nullptr, "OK", nullptr, nullptr), 1);
}

} // namespace
