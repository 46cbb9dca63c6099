// An add-on of an interface version the host does not serve.
#include "korvan/sdk/HostCallTable.h"

namespace {

int32_t Nothing()
{
    return 0;
}

int32_t Started(int32_t)
{
    return 0;
}

int32_t Queried(kvsdk::AddOnInfoRecord*)
{
    return 0;
}

} // namespace

KVSDK_ADDON_EXPORT void GetExportedFuncAddrs(kvsdk::ExportedEntryRecord* record)
{
    *record = kvsdk::ExportedEntryRecord{};
    record->version = 0x000B0001u;
    record->queryAddOn = &Queried;
    record->registerMenus = &Nothing;
    record->startAddOn = &Started;
    record->stopAddOn = &Nothing;
}

KVSDK_ADDON_EXPORT int32_t SetImportedFuncAddrs(const kvsdk::HostCallTable*)
{
    return 0;
}
