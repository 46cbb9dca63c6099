// The entry points of the built Mirelo.kvx as the host meets them, through the loader.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include "catalogue/CollMacroManager.h"
#include "korvan/sdk/HostCallTable.h"
#include "korvan/sdk/ResultCodes.h"
#include "kvhost/loader/AddOnLoader.h"
#include "kvplatform/Debug.h"
#include "LoadedModule.h"

namespace {

using kvhost::LoadedAddOn;
using namespace kvsdk;

constexpr char kModuleFile[] = MIRELO_BINARY_DIR "/mirelo/Mirelo.kvx";
constexpr int32_t kToken = 0x4D49;

const char kDescription[] =
    "Sichert die Auswahl als ein spezielles Macro-Objekt\r\n"
    "und sammelt die Aufrufe der erstellten eigenen Macro-Objekte in einem besonderen Objekt.\r\n";

// Appends rather than replaces, so a line written twice shows up twice and fails a comparison with
// the whole text. `context` must point to a std::string that outlives the sink.
void Capture(const char* text, void* context)
{
    *static_cast<std::string*>(context) += text;
}

// Opens the module anew for each test and checks after it that the module is gone, so no state
// inside the module carries over. The tests drive the entry points through addOn_ and mostly begin
// with HandOverTable, since the others answer kErrNotInitialised without a table.
class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        addOn_ = LoadedAddOn::Open(kModuleFile, &error);
        ASSERT_NE(addOn_, nullptr) << error;
        // Copied because the path is still needed once addOn_ has been reset.
        path_ = addOn_->Path();
    }

    void TearDown() override
    {
        // Does nothing when the test has already called Unload.
        addOn_.reset();
        // Tests stay independent only if closing really unloads the module.
        EXPECT_FALSE(wiringtest::IsStillLoaded(path_)) << path_ << " is still loaded";
    }

    // An empty table is enough here, because the loader fills in the registration slots itself.
    int32_t HandOverTable() { return addOn_->SetImportedFuncAddrs(HostCallTable{}); }

    // Unloads the add-on and returns what it wrote to the debug output meanwhile.
    std::string Unload()
    {
        // The sink holds a pointer to this local string, so it is installed just before the unload
        // and taken out before the function returns. Output from earlier calls is not captured.
        std::string output;
        DBSetSink(&Capture, &output);
        addOn_.reset();
        DBSetSink(nullptr, nullptr);
        return output;
    }

    // An export of the loaded module, called by the test itself.
    template <typename Fn>
    Fn Export(const char* name)
    {
        // EXPECT, since googletest's ASSERT macros work only in functions returning void; callers
        // must therefore check for null themselves before calling the result.
        void* function = wiringtest::ExportOfLoaded(path_, name);
        EXPECT_NE(function, nullptr) << name;
        return reinterpret_cast<Fn>(function);
    }

    std::unique_ptr<LoadedAddOn> addOn_;
    std::string path_;
};

// An info record full of a pattern, so that every byte the add-on writes shows.
struct PatternedInfo {
    explicit PatternedInfo(int32_t request)
    {
        // The order matters: the request is set after the fill, which would overwrite it, and
        // before the copy, so that `before` holds it too and it does not count as a change.
        std::memset(&info, 0x5A, sizeof info);
        info.request = request;
        std::memcpy(&before, &info, sizeof info);
    }
    AddOnInfoRecord info;
    AddOnInfoRecord before;
};

TEST_F(Lifecycle, QueryAddOnWritesNameAndDescriptionAndNothingElse)
{
    ASSERT_EQ(HandOverTable(), 0);
    PatternedInfo record(0);
    EXPECT_EQ(addOn_->QueryAddOn(&record.info), 2);

    EXPECT_STREQ(record.info.name, "Mirelo");
    EXPECT_STREQ(record.info.description, kDescription);
    // Every byte past the two texts' end bytes is as the host left it.
    const size_t nameEnd = offsetof(AddOnInfoRecord, name) + sizeof "Mirelo";
    // sizeof counts the end byte of a literal or array. For "Mirelo" it is 7, so the first seven
    // bytes of the name field may change and the eighth must still hold the 0x5A pattern.
    const size_t descriptionEnd = offsetof(AddOnInfoRecord, description) + sizeof kDescription;
    const auto* after = reinterpret_cast<const uint8_t*>(&record.info);
    const auto* before = reinterpret_cast<const uint8_t*>(&record.before);
    for (size_t i = 0; i < sizeof(AddOnInfoRecord); ++i) {
        const bool inName = i >= offsetof(AddOnInfoRecord, name) && i < nameEnd;
        const bool inDescription = i >= offsetof(AddOnInfoRecord, description) && i < descriptionEnd;
        if (!inName && !inDescription) {
            // ASSERT stops at the first changed byte instead of reporting each one after it.
            ASSERT_EQ(after[i], before[i]) << "byte " << i;
        }
    }
}

TEST_F(Lifecycle, QueryAddOnWithARequestOtherThanZeroLeavesTheRecordAlone)
{
    ASSERT_EQ(HandOverTable(), 0);
    PatternedInfo record(1);
    // The table is in place here, so the request value alone is what makes the call answer 0.
    EXPECT_EQ(addOn_->QueryAddOn(&record.info), 0);
    EXPECT_EQ(std::memcmp(&record.info, &record.before, sizeof record.info), 0);
}

TEST_F(Lifecycle, EntryPointsBeforeTheHostCallTableAnswerTheirCodeAndStoreNothing)
{
    PatternedInfo record(0);
    EXPECT_EQ(addOn_->QueryAddOn(&record.info), 0);
    EXPECT_EQ(std::memcmp(&record.info, &record.before, sizeof record.info), 0);

    EXPECT_EQ(addOn_->RegisterMenus(), kErrNotInitialised);
    EXPECT_TRUE(addOn_->Menus().empty());
    EXPECT_TRUE(addOn_->FinishedRegistrations().empty());

    EXPECT_EQ(addOn_->StartAddOn(kToken), kErrNotInitialised);
    EXPECT_EQ(addOn_->MenuHandler(), nullptr);
    EXPECT_EQ(addOn_->NotificationHandler(), nullptr);

    EXPECT_EQ(addOn_->StopAddOn(), kErrNotInitialised);
    // An unload with a started add-on writes the abnormal termination line, so silence shows that
    // the refused StartAddOn left nothing behind.
    EXPECT_EQ(Unload(), "") << "the token of the refused start was kept";
}

TEST_F(Lifecycle, RegisterMenusRegistersTheSaveCommandWithoutAToken)
{
    ASSERT_EQ(HandOverTable(), 0);
    EXPECT_EQ(addOn_->RegisterMenus(), 0);

    ASSERT_EQ(addOn_->Menus().size(), 1u);
    const MenuRegistration& menu = addOn_->Menus()[0];
    EXPECT_EQ(menu.menuListId, 32500);
    EXPECT_EQ(menu.promptListId, 32501);
    EXPECT_EQ(menu.menuCode, 15);
    EXPECT_EQ(menu.extra, nullptr);
    for (uint8_t byte : menu.rest)
        EXPECT_EQ(byte, 0);
    // The braces make a vector with one element of value 0, not an empty one, so exactly one
    // finished registration is expected.
    EXPECT_EQ(addOn_->FinishedRegistrations(), std::vector<int32_t>{0});
}

TEST_F(Lifecycle, EmptyRegistrationSlotsArePassedOn)
{
    // The loader always serves slots 10 and 250, so the table goes to the add-on directly.
    auto setImported = Export<SetImportedFuncAddrsProc>(kSetImportedFuncAddrsName);
    ASSERT_NE(setImported, nullptr);
    // The braces set each slot to null. This call replaces HandOverTable, which would go through
    // the loader and have the slots filled.
    const HostCallTable empty{};
    ASSERT_EQ(setImported(&empty), 0);
    EXPECT_EQ(addOn_->RegisterMenus(), kErrMissingService);
    EXPECT_EQ(addOn_->StartAddOn(kToken), kErrMissingService);
    // Stopping needs only the table, not a successful start: it answers 0 here, but
    // kErrNotInitialised where no table was handed over.
    EXPECT_EQ(addOn_->StopAddOn(), 0);
}

TEST_F(Lifecycle, StartAddOnInstallsBothHandlersWithItsToken)
{
    ASSERT_EQ(HandOverTable(), 0);
    EXPECT_EQ(addOn_->StartAddOn(kToken), 0);

    EXPECT_EQ(addOn_->MenuHandlerListId(), 32500);
    ASSERT_NE(addOn_->MenuHandler(), nullptr);
    EXPECT_EQ(addOn_->NotificationMask(), kLibraryNotification);
    EXPECT_NE(addOn_->NotificationHandler(), nullptr);

    // The list id 32510 is not the 32500 the handler was installed for, so this checks that a
    // command of another menu is answered with 0.
    MenuParams otherCommand{};
    otherCommand.menuListId = 32510;
    EXPECT_EQ(addOn_->MenuHandler()(&otherCommand), 0);
    EXPECT_EQ(addOn_->StopAddOn(), 0);
}

// Deleting the catalogue only gives memory back: its destructors cannot throw, so
// StopAddOn has no failure of its own to report and answers 0 once the table is there.
static_assert(std::is_nothrow_destructible_v<CCollMacroManager>);
// A destructor is implicitly noexcept unless a member's or base's may throw, so adding such a
// member to one of these types stops the build here.
static_assert(std::is_nothrow_destructible_v<SCollMacroId>);
static_assert(std::is_nothrow_destructible_v<TClassVektor<SCollMacroId, StdAllokator>>);

TEST_F(Lifecycle, StopAddOnWithoutStartSucceeds)
{
    ASSERT_EQ(HandOverTable(), 0);
    EXPECT_EQ(addOn_->StopAddOn(), 0);
    // Without a start there is nothing to report, so the unload is silent even though the table
    // was handed over.
    EXPECT_EQ(Unload(), "");
}

TEST_F(Lifecycle, UnloadWithoutStopWritesTheAbnormalTerminationLineOnce)
{
    ASSERT_EQ(HandOverTable(), 0);
    ASSERT_EQ(addOn_->StartAddOn(kToken), 0);
    // The whole output is compared, so a second line or any other text fails the test as well. The
    // path in the line must be spelled as the loader's Path() gives it.
    EXPECT_EQ(Unload(), "Abnormal add-on termination (\"" + path_ + "\")\n");
}

TEST_F(Lifecycle, UnloadAfterStopWritesNothing)
{
    ASSERT_EQ(HandOverTable(), 0);
    ASSERT_EQ(addOn_->StartAddOn(kToken), 0);
    // This call is the only difference from the test before, so it is what keeps the line from
    // being written.
    ASSERT_EQ(addOn_->StopAddOn(), 0);
    EXPECT_EQ(Unload(), "");
}

TEST_F(Lifecycle, GetExportedFuncAddrsClearsTheWholeRecordFirst)
{
    // No table is handed over first: this export has to work before the add-on is initialised.
    auto getExported = Export<GetExportedFuncAddrsProc>(kGetExportedFuncAddrsName);
    ASSERT_NE(getExported, nullptr);
    ExportedEntryRecord record;
    // Filled with ones so that a reserved byte the add-on leaves untouched reads 0xFF and fails
    // the check for 0 below.
    std::memset(&record, 0xFF, sizeof record);
    getExported(&record);

    EXPECT_EQ(record.version, 0x000A0001u);
    // The same loaded module is asked again, so its addresses must equal those the loader holds.
    EXPECT_EQ(record.queryAddOn, addOn_->Entries().queryAddOn);
    EXPECT_EQ(record.registerMenus, addOn_->Entries().registerMenus);
    EXPECT_EQ(record.startAddOn, addOn_->Entries().startAddOn);
    EXPECT_EQ(record.stopAddOn, addOn_->Entries().stopAddOn);
    for (uint8_t byte : record.reserved)
        EXPECT_EQ(byte, 0);
}

} // namespace
