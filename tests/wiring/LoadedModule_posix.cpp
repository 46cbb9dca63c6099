/*
 * Asks the dynamic loader about a module without ever loading it: RTLD_NOLOAD gives a handle only
 * when it is already resident. Such a handle counts as a reference, so it is closed again;
 * otherwise the module could not unload.
 */
#include "LoadedModule.h"

#include <dlfcn.h>

namespace wiringtest {

bool IsStillLoaded(const std::string& path)
{
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (module != nullptr)
        dlclose(module);
    return module != nullptr;
}

void* ExportOfLoaded(const std::string& path, const char* name)
{
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (module == nullptr)
        return nullptr;
    void* function = dlsym(module, name);
    dlclose(module);  // the loader's own reference keeps it loaded
    return function;
}

} // namespace wiringtest
