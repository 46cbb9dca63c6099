// What the module does when it is loaded into the host's process and when it leaves
// it. The load glue of each target (LoadGlue_elf.cpp, LoadGlue_win32.cpp) calls
// these after it has put the module's file name into gModulePath.
#pragma once

#include "kvplatform/Resources.h"

namespace mirelo {

// Registers the module's resources; the resource module that was active stays active.
void AttachModule(RSModuleInstance instance);

// Removes the resources and, when the module was started and never stopped, writes the
// abnormal termination line.
void DetachModule();

} // namespace mirelo
