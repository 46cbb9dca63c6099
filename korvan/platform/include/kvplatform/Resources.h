// The resource manager.
//
// A resource module is the resources a module carries: on Windows the resource section
// of a DLL, on ELF systems a compiled Windows resource file (.res) in the module. A
// resource file can also be registered from memory on both targets. Resources are found
// by type (a number, or a name such as "STRS"), number and language. One module is the active
// one; string lists and dialogs are read from it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kvplatform/ModuleInstance.h"

using RSModuleId = int32_t;
constexpr RSModuleId kRSNoModule = -1;
constexpr int16_t kRSActiveModule = -2;    // RSGetIndString: read from the active module
constexpr uint16_t kRSLangEnUS = 0x0409;
constexpr uint16_t kRSAnyLanguage = 0xFFFF;

// Standard numeric resource types.
constexpr uint16_t kRTBitmap = 2;
constexpr uint16_t kRTIcon = 3;
constexpr uint16_t kRTGroupIcon = 14;
constexpr uint16_t kRTVersion = 16;

// A .res file, which must stay valid while the module is registered, and a name for
// messages and RSFindModule (copied at registration).
struct RSResFile {
    const void* data;
    uint32_t size;
    const char* name;
};

// A resource type: a name (non-empty) or a number.
struct RSType {
    std::string name;
    uint16_t number = 0;
    static RSType Named(const char* n) { return RSType{n, 0}; }
    static RSType Numbered(uint16_t n) { return RSType{std::string(), n}; }
};

struct RSResource {
    RSType type;
    std::string nameText;   // empty when numbered
    uint16_t number = 0;
    uint16_t language = 0;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

// Registers a module by its instance (ModuleInstance.h); returns its id, or kRSNoModule
// when it has no valid resources (the reason goes to the debug output). A Windows
// module is named by its file name (GetModuleFileNameA) and its resources are read
// through the system's resource functions while it stays loaded.
RSModuleId RSAddModule(RSModuleInstance module);
// Registers a .res file from memory; kRSNoModule when it is not a valid resource file.
RSModuleId RSAddResFileModule(const RSResFile* resFile);
void RSRemoveModule(RSModuleId id);
// The registered module of the name `name` (its registration's), or kRSNoModule.
RSModuleId RSFindModule(const char* name);
RSModuleId RSGetActiveModule();
RSModuleId RSSetActiveModule(RSModuleId id);  // returns the previously active module

// The host's own module, which the platform registers before anything else and makes
// active: it holds no resources, so nothing of an add-on is found while it is active.
// It cannot be removed; removing the active module makes it active again.
RSModuleId RSHostModule();

// Copies string `index` (from 1) of STRS list `listId` of `module` (kRSActiveModule:
// the active one) into `buffer`, whole, with its zero byte. A missing list or index
// gives an empty string and false.
bool RSGetIndString(char* buffer, int16_t listId, int16_t index, int16_t module, int32_t);

// Finds a resource of `module` (kRSActiveModule: the active one); language
// kRSAnyLanguage takes the first of any language. Returns null when there is none.
// The result stays valid while the module is registered.
const RSResource* RSFindResource(RSModuleId module, const RSType& type, uint16_t number,
                                 uint16_t language = kRSAnyLanguage);

// Every resource of a module (kRSActiveModule: the active one) in resource file order.
void RSForEachResource(RSModuleId module, const std::function<void(const RSResource&)>& visit);

// Parses a .res file; false with a reason when it is malformed. The resources point
// into the resource file. Named types and names are given as Windows-1252 text.
bool RSParseResFile(const void* data, uint32_t size, std::vector<RSResource>* out, std::string* error);
