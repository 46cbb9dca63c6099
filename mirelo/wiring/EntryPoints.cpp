// The add-on's two exports and the four lifecycle entry points the host reaches
// through the record that GetExportedFuncAddrs fills.
#include <new>
#include <type_traits>
#include <utility>

#include "catalogue/CollMacroManager.h"
#include "catalogue/NotificationHandler.h"
#include "command/MenuHandler.h"
#include "frame/AddOnState.h"
#include "frame/HostServices.h"
#include "frame/Strings.h"
#include "korvan/sdk/HostCallTable.h"
#include "korvan/sdk/Linkage.h"
#include "korvan/sdk/ResultCodes.h"
#include "kvplatform/Memory.h"

namespace mirelo {
namespace {

using namespace kvsdk;

constexpr int32_t kDescribed = 2;  // QueryAddOn: the record holds the name and description
constexpr int32_t kMenuCode = 15;

int32_t QueryAddOn(AddOnInfoRecord* info)
{
    if (!gInitialised || info == nullptr || info->request != 0)
        return 0;
    CActiveAddOnResources active;
    FetchString(info->name, kListAddOnInfo, 1);
    FetchString(info->description, kListAddOnInfo, 2);
    return kDescribed;
}

int32_t RegisterMenus()
{
    if (!gInitialised)
        return kErrNotInitialised;
    MenuRegistration registration;
    BNClear(&registration, sizeof registration);
    registration.menuListId = kListMenuText;
    registration.promptListId = kListMenuPrompt;
    registration.menuCode = kMenuCode;
    registration.extra = nullptr;
    const int32_t result = host::RegisterMenu(&registration);
    host::FinishRegistration(0);
    return result;
}

int32_t StartAddOn(int32_t token)
{
    if (!gInitialised)
        return kErrNotInitialised;
    // A second start keeps the catalogue object it has: there is only ever one. Without
    // memory for it the add-on stays unstarted: no token, no handler, and the host
    // reports the code.
    if (gManager == nullptr) {
        gManager = new (std::nothrow) CCollMacroManager();
        if (gManager == nullptr)
            return kErrOutOfMemory;
    }
    gToken = token;
    host::InstallMenuHandler(kListMenuText, &MenuHandler);
    return host::InstallNotificationHandler(kLibraryNotification, &NotificationHandler);
}

int32_t StopAddOn()
{
    if (!gInitialised)
        return kErrNotInitialised;
    // Deleting the catalogue only gives memory back and cannot fail, so StopAddOn has
    // no failure to report (the catalogue's destructors are all noexcept).
    static_assert(std::is_nothrow_destructible_v<CCollMacroManager>);
    delete std::exchange(gManager, nullptr);
    gToken = 0;
    return kNoError;
}

} // namespace
} // namespace mirelo

KVSDK_ADDON_EXPORT void KVSDK_CALL GetExportedFuncAddrs(kvsdk::ExportedEntryRecord* record)
{
    if (record == nullptr)
        return;
    BNClear(record, sizeof *record);
    record->version = kvsdk::kInterfaceVersion;
    record->queryAddOn = &mirelo::QueryAddOn;
    record->registerMenus = &mirelo::RegisterMenus;
    record->startAddOn = &mirelo::StartAddOn;
    record->stopAddOn = &mirelo::StopAddOn;
}

KVSDK_ADDON_EXPORT int32_t KVSDK_CALL SetImportedFuncAddrs(const kvsdk::HostCallTable* table)
{
    if (table == nullptr)
        return kvsdk::kErrBadParameter;
    mirelo::gHostCalls = *table;
    mirelo::gInitialised = true;
    return kvsdk::kNoError;
}
