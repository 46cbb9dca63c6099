// An add-on that does nothing, built into the modules the loader must refuse:
//   ADDON_VERSION            the interface version it reports (default: the host's)
//   ADDON_REFUSED_RESOURCES  it registers, at its load, a resource file that the
//                            platform refuses, as a damaged resource section would be
#include "korvan/sdk/HostCallTable.h"
#include "korvan/sdk/Linkage.h"

#ifndef ADDON_VERSION
#define ADDON_VERSION kvsdk::kInterfaceVersion
#endif

#ifdef ADDON_REFUSED_RESOURCES
#include "kvplatform/Resources.h"
#endif

namespace {

#ifdef ADDON_REFUSED_RESOURCES
const unsigned char kNotAResFile[] = {'n', 'o', ' ', 'r', 'e', 's'};

__attribute__((constructor)) void OnLoad()
{
    const RSResFile resFile{kNotAResFile, sizeof kNotAResFile, "MinimalAddOn"};
    RSAddResFileModule(&resFile);
}
#endif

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
    record->version = ADDON_VERSION;
    record->queryAddOn = &Queried;
    record->registerMenus = &Nothing;
    record->startAddOn = &Started;
    record->stopAddOn = &Nothing;
}

KVSDK_ADDON_EXPORT int32_t SetImportedFuncAddrs(const kvsdk::HostCallTable*)
{
    return 0;
}
