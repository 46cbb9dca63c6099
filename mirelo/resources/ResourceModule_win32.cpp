#include "resources/ResourceModule.h"

#include <windows.h>

// The linker's name for the start of the module this code is linked into.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace mirelo {

RSModuleInstance ResourceModule(const char*)
{
    return reinterpret_cast<HINSTANCE>(&__ImageBase);
}

}  // namespace mirelo
