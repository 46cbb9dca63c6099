// An add-on whose resource image the platform refuses when the module registers it at
// load, as a damaged resource section would be: the host must not run it without its
// texts.
#include "korvan/sdk/HostCallTable.h"
#include "kvplatform/Resources.h"

namespace {

const unsigned char kNotAnImage[] = {'n', 'o', ' ', 'r', 'e', 's'};
RSModuleId gModule = kRSNoModule;

__attribute__((constructor)) void OnLoad()
{
    const RSModuleImage image{kNotAnImage, sizeof kNotAnImage, "RefusedResources"};
    gModule = RSAddModule(&image);
}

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
    return 2;
}

} // namespace

extern "C" __attribute__((visibility("default"))) void GetExportedFuncAddrs(kvsdk::ExportedEntryRecord* record)
{
    *record = kvsdk::ExportedEntryRecord{};
    record->version = kvsdk::kInterfaceVersion;
    record->queryAddOn = &Queried;
    record->registerMenus = &Nothing;
    record->startAddOn = &Started;
    record->stopAddOn = &Nothing;
}

extern "C" __attribute__((visibility("default"))) int32_t SetImportedFuncAddrs(const kvsdk::HostCallTable*)
{
    return 0;
}
