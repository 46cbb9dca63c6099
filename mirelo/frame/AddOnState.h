// The add-on's module-wide state: one instance per loaded module.
#pragma once

#include <cstdint>

#include "korvan/sdk/HostCallTable.h"
#include "kvplatform/Resources.h"

class CCollMacroManager;

namespace mirelo {

constexpr int kModulePathLen = 260;

extern kvsdk::HostCallTable gHostCalls;  // the host's services; all null until SetImportedFuncAddrs
extern bool gInitialised;                // the host call table has arrived; never cleared
extern int32_t gToken;                   // from StartAddOn; 0 when stopped
extern RSModuleId gResModule;            // the add-on's resource module; -1 when not registered
extern char gModulePath[kModulePathLen]; // the module file, for the unload message
extern CCollMacroManager* gManager;      // the one catalogue object while started

// Makes the add-on's resource module active for the life of the object and restores
// the one that was active before on every way out.
class CActiveAddOnResources {
public:
    CActiveAddOnResources() : previous_(RSSetActiveModule(gResModule)) {}
    ~CActiveAddOnResources() { RSSetActiveModule(previous_); }
    CActiveAddOnResources(const CActiveAddOnResources&) = delete;
    CActiveAddOnResources& operator=(const CActiveAddOnResources&) = delete;

private:
    RSModuleId previous_;
};

} // namespace mirelo
