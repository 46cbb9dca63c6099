// The content of the parts the host makes itself: a saved selection, a part created
// through CreateLibPart, its own generic object. They have the shape of the add-on's
// template: the same sections in the same order, the same parameter section layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kvhost/part/LibPartFile.h"

namespace kvhost {

// The version the host gives a section it makes: 1 for 'ANCS' and 'MCRS', 19 for
// 'PARD', 0 for the others.
uint16_t DefaultSectionVersion(uint32_t code);

// The sections whose content is script text: the text ends at its first zero byte.
bool IsScriptSection(uint32_t code);

// A section with `content`; script text is cut at its first zero byte.
PartSection MakeSection(uint32_t code, std::vector<uint8_t> content);
PartSection ScriptSection(uint32_t code, const std::string& cp1252Text);

// A part with `id`, the given ancestors (parent first), empty scripts and no parameters.
LibPartFile NewPartSkeleton(const UnID& id, const std::vector<UnID>& ancestors);

// An empty parameter section in the template's layout.
ParamSection NewParamSection();
PartParam LengthParam(const std::string& name, double value, const std::string& description);
PartSection EncodeParams(const ParamSection& params);

} // namespace kvhost
