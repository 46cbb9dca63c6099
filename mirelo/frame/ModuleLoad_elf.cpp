// Load and unload of the module: the ELF constructor and destructor that dlopen and
// dlclose run, in place of the platform's process attach and detach.
#include <dlfcn.h>

#include "frame/AddOnState.h"
#include "frame/ModuleLifetime.h"
#include "frame/TextBuffer.h"
#include "resources/ResourceModule.h"

namespace mirelo {
namespace {

__attribute__((constructor)) void OnModuleLoad()
{
    Dl_info info{};
    if (dladdr(gModulePath, &info) != 0 && info.dli_fname != nullptr)
        CopyText(gModulePath, info.dli_fname);
    AttachModule(ResourceModule(gModulePath));
}

__attribute__((destructor)) void OnModuleUnload() { DetachModule(); }

} // namespace
} // namespace mirelo
