/*
 * Loads a module through the dynamic loader: its path is resolved first, the resolved path is
 * opened, and the handle then serves each lookup until it is closed.
 */
#include <dlfcn.h>

#include <climits>
#include <cstdlib>

#include "kvhost/system/SystemLoader.h"
#include "system/SystemError.h"

namespace kvhost {

bool RealModulePath(const std::string& path, std::string* real, std::string* reason)
{
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) {
        *reason = SystemErrorText(LastSystemError());
        return false;
    }
    *real = resolved;
    return true;
}

void* OpenModule(const std::string& realPath, std::string* reason)
{
    // RTLD_NOW makes an unresolved symbol fail the load here, not a later call; RTLD_LOCAL keeps
    // the module's symbols from modules loaded after it.
    void* module = dlopen(realPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        // Reading the message also clears it, so the one result is kept.
        const char* text = dlerror();
        *reason = text != nullptr ? text : "unknown reason";
    }
    return module;
}

void* ModuleFunction(void* module, const char* name) { return dlsym(module, name); }

void CloseModule(void* module) { dlclose(module); }

// The add-on registers its resources under the name dlopen was given.
RSModuleId ModuleResources(void*, const std::string& realPath) { return RSFindModule(realPath.c_str()); }

} // namespace kvhost
