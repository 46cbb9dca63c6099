// The system's loader of add-on modules, one file per target in src/system/: dlopen on ELF systems
// (SystemLoader_posix.cpp), LoadLibraryW on Windows (SystemLoader_win32.cpp).
#pragma once

#include <string>

#include "kvplatform/Resources.h"

namespace kvhost {

// The one real path of an existing file (UTF-8), or false with the system's reason.
bool RealModulePath(const std::string& path, std::string* real, std::string* reason);

// Loads the module at `realPath`; null with the system's reason when it is no module.
void* OpenModule(const std::string& realPath, std::string* reason);
void* ModuleFunction(void* module, const char* name);
void CloseModule(void* module);

// The resource module the loaded module registered at load, or kRSNoModule.
RSModuleId ModuleResources(void* module, const std::string& realPath);

} // namespace kvhost
