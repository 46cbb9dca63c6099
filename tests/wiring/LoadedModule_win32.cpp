/*
 * Answers through GetModuleHandleW, which finds a module already in the process without loading it
 * or raising its reference count, so there is no handle to release.
 */
#include "LoadedModule.h"

#include <windows.h>

#include "kvplatform/IO.h"

namespace wiringtest {
namespace {

HMODULE Loaded(const std::string& path)
{
    return GetModuleHandleW(IO::PathFromUtf8(path).wstring().c_str());
}

} // namespace

bool IsStillLoaded(const std::string& path) { return Loaded(path) != nullptr; }

void* ExportOfLoaded(const std::string& path, const char* name)
{
    HMODULE module = Loaded(path);
    return module != nullptr ? reinterpret_cast<void*>(GetProcAddress(module, name)) : nullptr;
}

} // namespace wiringtest
