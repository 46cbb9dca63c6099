// How the host and an add-on call each other across the module boundary.
//
// Every function whose address crosses it (the two exported functions, the entry
// points of the exported record, the two handlers and the host's services) uses the C
// calling convention, cdecl: the default of 32-bit Windows compilers, stated here once
// so a module built with another default (/Gz, -mrtd) still matches the host. 64-bit
// targets have a single convention.
//
// KVSDK_ADDON_EXPORT marks the add-on's two exported functions: C linkage, undecorated
// names, exported from the module (on Windows also listed in the module's .def file,
// on ELF in its version script), nothing else of the module being exported.
#pragma once

#if defined(__i386__)
#define KVSDK_CALL __attribute__((cdecl))
#else
#define KVSDK_CALL
#endif

#if defined(_WIN32)
#define KVSDK_ADDON_EXPORT extern "C" __declspec(dllexport)
#else
#define KVSDK_ADDON_EXPORT extern "C" __attribute__((visibility("default")))
#endif
