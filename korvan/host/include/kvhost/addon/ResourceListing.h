// The table of a resource module's resources, for `korvan addon resources`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kvplatform/Resources.h"

namespace kvhost::addon {

// "STRS" for a named type, the standard name of a numbered one ("BITMAP", "ICON",
// "GROUP_ICON", "VERSION", ...), else "#" and the number. UTF-8.
std::string ResourceTypeName(const RSType& type);

struct ResourceRow {
    std::string type;  // as ResourceTypeName gives it
    std::string name;  // the number, or the name text (UTF-8)
    uint16_t language = 0;
    uint32_t size = 0;
};

// One row per resource of `module`, in the order the module holds them.
std::vector<ResourceRow> ListResources(RSModuleId module);

// The rows as a table with a header line: type, number, language (hex), size in bytes.
std::string ResourceTable(const std::vector<ResourceRow>& rows);

} // namespace kvhost::addon
