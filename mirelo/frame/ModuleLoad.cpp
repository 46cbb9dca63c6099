// Load and unload of the module: the ELF constructor and destructor that dlopen and
// dlclose run, in place of the platform's process attach and detach.
#include <dlfcn.h>

#include "catalogue/CollMacroManager.h"
#include "frame/AddOnState.h"
#include "frame/TextBuffer.h"
#include "kvplatform/Debug.h"
#include "kvplatform/Resources.h"
#include "resources/ResourceImage.h"

namespace mirelo {
namespace {

__attribute__((constructor)) void OnModuleLoad()
{
    Dl_info info{};
    const bool named = dladdr(gModulePath, &info) != 0 && info.dli_fname != nullptr;
    if (named)
        CopyText(gModulePath, info.dli_fname);

    // The host finds our resources by the module's full path, which may not fit the
    // 260 bytes of the module path; the resource manager keeps its own copy of the name.
    // The host keeps its own resource module active; registering ours changes nothing.
    const RSModuleImage image{ResourceImageData(), ResourceImageSize(), named ? info.dli_fname : gModulePath};
    const RSModuleId previous = RSGetActiveModule();
    gResModule = RSAddModule(&image);
    RSSetActiveModule(previous);
}

__attribute__((destructor)) void OnModuleUnload()
{
    if (gResModule != kRSNoModule) {
        RSRemoveModule(gResModule);
        gResModule = kRSNoModule;
    }
    if (gToken != 0) {
        DBPrintf("Abnormal add-on termination (\"%s\")\n", gModulePath);
        gToken = 0;
    }
    // Never stopped: the catalogue would outlive the code that owns it.
    delete gManager;
    gManager = nullptr;
}

} // namespace
} // namespace mirelo
