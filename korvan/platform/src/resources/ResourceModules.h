// The resource manager's registry of modules, whatever holds a module's resources: a
// .res file in memory (both targets) or a loaded Windows module (ModuleInstance_win32).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "kvplatform/Resources.h"

namespace kvplatform {

class ResourceSource {
public:
    virtual ~ResourceSource() = default;
    // The first resource of `type` and `number` (no named resources) in `language`, or of
    // any language for kRSAnyLanguage; null when there is none. The result stays valid
    // while the source lives.
    virtual const RSResource* Find(const RSType& type, uint16_t number, uint16_t language) = 0;
    virtual void ForEach(const std::function<void(const RSResource&)>& visit) = 0;
};

// Registers `source` under `name`; returns its id.
RSModuleId RegisterSource(std::unique_ptr<ResourceSource> source, std::string name);

// The type a resource is asked by: names compare without regard to case.
bool SameType(const RSType& wanted, const RSType& type);

} // namespace kvplatform
