// The add-on's resources registered once, as the module's load does, for code that
// runs the add-on in-process (tests, fuzz targets, the benchmark); the resource module
// that was active stays active. Needs mirelo_resources linked.
#pragma once

#include "frame/AddOnState.h"
#include "kvplatform/Resources.h"
#include "resources/ResourceModule.h"

namespace kvtest {

// False when the resource file cannot be registered.
inline bool RegisterAddOnResources()
{
    if (mirelo::gResModule != kRSNoModule)
        return true;
    const RSModuleId previous = RSGetActiveModule();
    mirelo::gResModule = RSAddModule(mirelo::ResourceModule("Mirelo.kvx"));
    RSSetActiveModule(previous);
    return mirelo::gResModule != kRSNoModule;
}

} // namespace kvtest
