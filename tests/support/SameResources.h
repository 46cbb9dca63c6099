// Compares the resources a registered module holds with a compiled .res file: the same
// resources (type, number, language), each with the same bytes. Whether the module reads
// them from a resource file (ELF) or from a DLL's resource section (Windows), the add-on must
// find exactly what Mirelo.rc compiles to.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "kvplatform/Resources.h"

namespace kvtest {

// Empty when they agree, else what differs first.
inline std::string ResourcesDifferFromResFile(RSModuleId module, const std::string& resFile)
{
    std::vector<RSResource> expected;
    std::string error;
    if (!RSParseResFile(resFile.data(), uint32_t(resFile.size()), &expected, &error))
        return "the compiled resource file is malformed: " + error;
    auto label = [](const RSResource& r) {
        return (r.type.name.empty() ? std::to_string(r.type.number) : r.type.name) + " " +
               (r.nameText.empty() ? std::to_string(r.number) : r.nameText) + " language " +
               std::to_string(r.language);
    };
    size_t count = 0;
    RSForEachResource(module, [&](const RSResource&) { ++count; });
    if (count != expected.size())
        return "the module holds " + std::to_string(count) + " resources, the resource file " +
               std::to_string(expected.size());
    for (const RSResource& want : expected) {
        if (!want.nameText.empty())
            return "named resource in the resource file: " + label(want);
        const RSResource* got = RSFindResource(module, want.type, want.number, want.language);
        if (got == nullptr)
            return "missing: " + label(want);
        if (got->size != want.size || std::memcmp(got->data, want.data, want.size) != 0)
            return "other bytes: " + label(want);
    }
    return std::string();
}

} // namespace kvtest
