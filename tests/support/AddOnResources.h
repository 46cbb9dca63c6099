// The add-on's resource image registered once, as the module's load does, for code that
// runs the add-on in-process (tests, fuzz targets, the benchmark); the resource module
// that was active stays active. Needs mirelo_resources linked.
#pragma once

#include "frame/AddOnState.h"
#include "kvplatform/Resources.h"
#include "resources/ResourceImage.h"

namespace kvtest {

// False when the image cannot be registered.
inline bool RegisterAddOnResources()
{
    if (mirelo::gResModule != kRSNoModule)
        return true;
    static const RSModuleImage image{mirelo::ResourceImageData(), mirelo::ResourceImageSize(), "Mirelo.kvx"};
    const RSModuleId previous = RSGetActiveModule();
    mirelo::gResModule = RSAddModule(&image);
    RSSetActiveModule(previous);
    return mirelo::gResModule != kRSNoModule;
}

} // namespace kvtest
