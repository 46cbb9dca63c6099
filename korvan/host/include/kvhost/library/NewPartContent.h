// The content of the parts the host makes itself: a saved selection, a part created
// through CreateLibPart, its own generic object. They have the shape of the add-on's
// template: the same sections in the same order, the same parameter section layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kvhost/part/LibPartFile.h"

namespace kvhost {

// The sections whose content is script text: the text ends at its first zero byte.
bool IsScriptSection(uint32_t code);

// A section with `content`, kept byte for byte, and its code's default version.
PartSection MakeSection(uint32_t code, std::vector<uint8_t> content);
PartSection ScriptSection(uint32_t code, const std::string& cp1252Text);

// A part with `id`, the given ancestors (parent first), empty scripts and no parameters.
LibPartFile NewPartSkeleton(const UnID& id, const std::vector<UnID>& ancestors);

PartParam LengthParam(const std::string& name, double value, const std::string& description);
PartSection EncodeParams(const ParamSection& params);

} // namespace kvhost
