// On ELF systems a module's instance is the .res file it carries.
#include "kvplatform/Resources.h"

RSModuleId RSAddModule(RSModuleInstance module) { return RSAddResFileModule(module); }
