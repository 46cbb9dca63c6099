// Load and unload of the module: the ELF constructor and destructor that dlopen and
// dlclose run, in place of the platform's process attach and detach.
#include <dlfcn.h>

#include "frame/AddOnState.h"
#include "frame/BoundedCopy.h"
#include "wiring/ProcessAttach.h"
#include "resources/ResourceModule.h"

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
    AttachModule(ResourceModule(named ? info.dli_fname : gModulePath));
}

__attribute__((destructor)) void OnModuleUnload() { DetachModule(); }

} // namespace
} // namespace mirelo
