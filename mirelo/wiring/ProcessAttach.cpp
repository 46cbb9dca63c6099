#include "wiring/ProcessAttach.h"

#include "catalogue/CollMacroManager.h"
#include "frame/AddOnState.h"
#include "kvplatform/Debug.h"

namespace mirelo {

void AttachModule(RSModuleInstance instance)
{
    // The host keeps its own resource module active; registering ours changes nothing.
    const RSModuleId previous = RSGetActiveModule();
    gResModule = RSAddModule(instance);
    RSSetActiveModule(previous);
}

void DetachModule()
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

} // namespace mirelo
