/*
 * Defines the module's shared state, with starting values that mean not started.
 */
#include "frame/AddOnState.h"

namespace mirelo {

kvsdk::HostCallTable gHostCalls{};
bool gInitialised = false;
int32_t gToken = 0;
RSModuleId gResModule = kRSNoModule;
char gModulePath[kModulePathLen] = {};
CCollMacroManager* gManager = nullptr;

} // namespace mirelo
