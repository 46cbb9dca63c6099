/*
 * Loads a module through the Windows loader. RealModulePath makes the path of an existing file
 * full, OpenModule loads it, and the handle serves the function and resource lookups until
 * CloseModule gives it back. Paths are UTF-8 at the interface and wide at the system calls.
 */
#include <windows.h>

#include "kvhost/system/SystemLoader.h"
#include "kvplatform/IO.h"
#include "kvplatform/WideText.h"
#include "system/AllocationFaults.h"
#include "system/SystemError.h"

namespace kvhost {

bool RealModulePath(const std::string& path, std::string* real, std::string* reason)
{
    const std::wstring wide = IO::PathFromUtf8(path).wstring();
    // GetFullPathNameW works on the text alone and succeeds for a missing file, so existence is
    // tested first.
    if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) {
        *reason = SystemErrorText(LastSystemError());
        return false;
    }
    wchar_t full[MAX_PATH * 4];
    const DWORD length = GetFullPathNameW(wide.c_str(), MAX_PATH * 4, full, nullptr);
    // When the buffer is too small the result is the size needed, not zero, so both cases are
    // refused.
    if (length == 0 || length >= MAX_PATH * 4) {
        *reason = SystemErrorText(LastSystemError());
        return false;
    }
    *real = KVUtf8FromWide(full, length);  // as the system names the loaded module
    return true;
}

void* OpenModule(const std::string& realPath, std::string* reason)
{
    ArmAllocationFaults(realPath);
    HMODULE module = LoadLibraryW(IO::PathFromUtf8(realPath).wstring().c_str());
    if (module == nullptr)
        *reason = SystemErrorText(LastSystemError());
    return module;
}

void* ModuleFunction(void* module, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void CloseModule(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }

// The platform names a module's resources by the module's file name.
RSModuleId ModuleResources(void* module, const std::string&)
{
    wchar_t name[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(static_cast<HMODULE>(module), name, MAX_PATH * 4);
    // A name cut short returns the buffer's size as its length; refusing it avoids a lookup under
    // a partial name.
    if (length == 0 || length >= MAX_PATH * 4)
        return kRSNoModule;
    return RSFindModule(KVUtf8FromWide(name, length).c_str());
}

} // namespace kvhost
