// The module's compiled resources (Mirelo.rc), as the platform's resource manager
// takes them in RSAddModule. On ELF systems they are the .res file linked into the
// module, named `name`; on Windows the resource section of the module this is linked
// into (the DLL, or a program that runs the add-on in-process), which the platform
// names by its file. Valid while the module is loaded.
#pragma once

#include "kvplatform/Resources.h"

namespace mirelo {

RSModuleInstance ResourceModule(const char* name);

}  // namespace mirelo
