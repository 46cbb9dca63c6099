// Load and unload of the module on Windows: the process attach and detach that the
// system reports to DllMain. Thread attach and detach do nothing.
#include <windows.h>

#include "frame/AddOnState.h"
#include "frame/BoundedCopy.h"
#include "wiring/ProcessAttach.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    using namespace mirelo;
    switch (reason) {
    case DLL_PROCESS_ATTACH: {
        // The system leaves a name that fills its buffer unended: one byte more, ended
        // here, then cut to the module path's 260 bytes.
        char name[MAX_PATH + 1];
        const DWORD length = GetModuleFileNameA(instance, name, MAX_PATH);
        name[length <= MAX_PATH ? length : MAX_PATH] = '\0';
        CopyText(gModulePath, name);
        AttachModule(instance);
        break;
    }
    case DLL_PROCESS_DETACH:
        DetachModule();
        break;
    default:
        break;
    }
    return TRUE;
}
