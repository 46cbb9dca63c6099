// What the system's loader says of a module the test loaded through the host's loader:
// dlopen's RTLD_NOLOAD on ELF systems, GetModuleHandleW on Windows.
#pragma once

#include <string>

namespace wiringtest {

bool IsStillLoaded(const std::string& path);
// A function the loaded module at `path` exports, or null.
void* ExportOfLoaded(const std::string& path, const char* name);

} // namespace wiringtest
