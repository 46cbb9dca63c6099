// Strings and alerts, read from the add-on's own resource file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/AddOnState.h"
#include "frame/Strings.h"
#include "kvplatform/DG.h"
#include "kvplatform/Resources.h"
#include "kvplatform/UiDriver.h"
#include "resources/ResourceModule.h"

namespace {

using namespace mirelo;

// The umlaut is the single byte E4, as the add-on's texts hold it, not a UTF-8 pair. The escape
// ends by itself before the h, which is no hex digit.
const std::string kNameInUse =
    "Ein Bibliothekselement mit dem gleichen Namen existiert bereits in den geladenen "
    "Bibliotheken. Bitte w\xE4hlen Sie einen anderen Namen!";

// The trailing space belongs to the text: it parts the two sentences in kComponentUnavailable
// below, and the small text of an alert is compared with it too.
const std::string kRefreshCannotWrite =
    "Die Erstellung der eigenen Komponenten konnte nicht durchgef\xFChrt werden. Das "
    "Sammlungs-Macro ist evtl. von einer Archiv-Datei geladen worden oder kann nur lesen. ";
// Has to stay below kRefreshCannotWrite, since constants of one file are initialised in the order
// they are defined.
const std::string kComponentUnavailable =
    kRefreshCannotWrite +
    "Das gesicherte Objekt wird nicht verf\xFCgbar sein, bis das Sammlungs-Macro aktualisiert wurde.";

// Registers the add-on's resource file as the add-on does at load; the host's module
// (none here) stays active.
class AddOnStrings : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The active module is noted before the add and set again after it, so the tests start
        // with the earlier one whatever the add does.
        const RSModuleId previous = RSGetActiveModule();
        gResModule = RSAddModule(ResourceModule("Mirelo resources"));
        RSSetActiveModule(previous);
        // Checked only after the active module is restored, so that a failure here leaves it as it
        // was.
        ASSERT_NE(gResModule, kRSNoModule);
    }
    static void TearDownTestSuite()
    {
        RSRemoveModule(gResModule);
        // Keeps the global from holding the number of a module that is gone.
        gResModule = kRSNoModule;
    }

    // The drivers are locals of the test bodies. Clearing the pointer here also covers a body that
    // a failed ASSERT left early.
    void TearDown() override { KV::SetUiDriver(nullptr); }
};

// Only the start marker is fetched while the resources are active. The other four slots can have
// their texts afterwards only if that first call filled them too.
TEST_F(AddOnStrings, TheCacheLoadsAllSlotsOnFirstUseAndKeepsThem)
{
    {
        CActiveAddOnResources active;
        EXPECT_STREQ(GetCachedString(kCachedStartMarker), "[MACRO_CALL");
    }
    // From here on no module holds the lists: a slot fetched now would be empty.
    const RSModuleId previous = RSSetActiveModule(kRSNoModule);
    EXPECT_STREQ(GetCachedString(kCachedCollGuid), "coll_guid");
    EXPECT_STREQ(GetCachedString(kCachedCollName), "coll_name");
    EXPECT_STREQ(GetCachedString(kCachedZzyzx), "zzyzx");
    EXPECT_STREQ(GetCachedString(kCachedStartMarker), "[MACRO_CALL");
    EXPECT_STREQ(GetCachedString(kCachedEndMarker), "MACRO_CALL]");
    // An index outside the slots gives an empty text and not a null pointer, which EXPECT_STREQ
    // would tell apart from "".
    EXPECT_STREQ(GetCachedString(5), "");
    EXPECT_STREQ(GetCachedString(-1), "");
    RSSetActiveModule(previous);
}

TEST_F(AddOnStrings, NameInUseAlertShowsTitleTextAndOneButton)
{
    // The script holds one answer, for the one alert expected; the driver records what the alert
    // showed.
    KV::ScriptedUiDriver driver({"button 1"});
    KV::SetUiDriver(&driver);
    {
        CActiveAddOnResources active;
        ShowAlert(kDGAlertWarning, kListMessages, kMsgWarning, kMsgNameInUse, kNoString, kMsgOtherName,
                  kNoString, kNoString);
    }
    // Fatal, because the next line takes the first event.
    ASSERT_EQ(driver.Events().size(), 1u);
    const KV::AlertView& alert = driver.Events()[0].alert;
    EXPECT_EQ(driver.Events()[0].kind, KV::UiEvent::Alert);
    EXPECT_EQ(alert.kind, kDGAlertWarning);
    EXPECT_EQ(alert.title, "Warnung!");
    EXPECT_EQ(alert.largeText, kNameInUse);
    // kNoString leaves the small text unset, which differs from an empty one. In the same way the
    // two unused buttons do not appear in the list below.
    EXPECT_FALSE(alert.smallText.has_value());
    EXPECT_EQ(alert.buttons, std::vector<std::string>{"Anderen Namen w\xE4hlen"});
}

TEST_F(AddOnStrings, AlertsShowTheLongestMessageWhole)
{
    KV::ScriptedUiDriver driver({"button 1"});
    KV::SetUiDriver(&driver);
    {
        CActiveAddOnResources active;
        ShowAlert(kDGAlertError, kListMessages, kMsgError, kMsgComponentUnavailable,
                  kMsgRefreshCannotWrite, kMsgOK, kNoString, kNoString);
    }
    ASSERT_EQ(driver.Events().size(), 1u);
    const KV::AlertView& alert = driver.Events()[0].alert;
    ASSERT_TRUE(alert.largeText.has_value());
    // 162 bytes of kRefreshCannotWrite and 92 of the sentence after it, each umlaut counting as
    // one byte.
    EXPECT_EQ(alert.largeText->size(), 254u);
    EXPECT_EQ(alert.largeText, kComponentUnavailable);
    EXPECT_EQ(alert.smallText, kRefreshCannotWrite);
    EXPECT_EQ(alert.buttons, std::vector<std::string>{"OK"});
}

TEST_F(AddOnStrings, FetchStringNeverWritesPastTheBuffer)
{
    CActiveAddOnResources active;
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    // A size of 8 leaves room for seven characters and the terminator, so the text is cut after
    // "Mirelo " and the call still succeeds.
    EXPECT_TRUE(FetchString(buffer, 8, kListMessages, kMsgAddOnStopped));
    EXPECT_STREQ(buffer, "Mirelo ");
    // Bytes 8 to 15 lie past the size given and have to keep their fill.
    EXPECT_EQ(std::string(buffer + 8, 8), std::string(8, '#'));

    char whole[kStringBufferLen];
    EXPECT_TRUE(FetchString(whole, kListMessages, kMsgAddOnStopped));
    EXPECT_STREQ(whole, "Mirelo Add-On beendet.");
}

TEST_F(AddOnStrings, FetchStringOfAMissingListGivesAnEmptyText)
{
    CActiveAddOnResources active;
    // Filled beforehand, so that the empty text below can only come from the failed call clearing
    // the buffer.
    char buffer[32] = "untouched?";
    EXPECT_FALSE(FetchString(buffer, 4711, 1));
    EXPECT_STREQ(buffer, "");
}

} // namespace
