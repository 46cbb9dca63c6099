// On ELF systems a module's instance is the .res image it carries.
#include "kvplatform/Resources.h"

RSModuleId RSAddModule(RSModuleInstance module) { return RSAddImageModule(module); }
