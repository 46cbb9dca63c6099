/*
 * Builds the sections of a library part in memory. Raw bytes, script text and parameters all pass
 * through MakeSection, which pairs the content with the default version of its code.
 * NewPartSkeleton starts a part from empty sections and then gives it its ancestors.
 */
#include "kvhost/library/NewPartContent.h"


#include "korvan/sdk/FourCC.h"

namespace kvhost {

using kvsdk::FourCC;

bool IsScriptSection(uint32_t code)
{
    return code == kvsdk::kSectMasterScript || code == kvsdk::kSect2DScript ||
           code == kvsdk::kSect3DScript || code == kvsdk::kSectParamScript ||
           code == FourCC("PRSC") || code == FourCC("UISC");
}

PartSection MakeSection(uint32_t code, std::vector<uint8_t> content)
{
    // Kept byte for byte, terminators included: the add-on reads back what it wrote.
    PartSection section;
    section.code = code;
    section.version = DefaultSectionVersion(code);
    section.content = std::move(content);
    return section;
}

PartSection ScriptSection(uint32_t code, const std::string& cp1252Text)
{
    // One byte per character, with no terminator added: "AB" becomes a section of two bytes.
    return MakeSection(code, std::vector<uint8_t>(cp1252Text.begin(), cp1252Text.end()));
}

LibPartFile NewPartSkeleton(const UnID& id, const std::vector<UnID>& ancestors)
{
    LibPartFile part;
    part.unID = id;
    // The sections are appended in the order listed here, each one empty.
    for (uint32_t code : {FourCC("ANCS"), FourCC("MCRS"), FourCC("3DSC"), FourCC("2DSC"), FourCC("1DSC"),
                          FourCC("PRSC"), FourCC("UISC"), FourCC("VLSC"), FourCC("CTXT")})
        part.sections.push_back(MakeSection(code, {}));
    // Called after the loop, so the ANCS section is already there when the ancestors are set.
    part.SetAncestors(ancestors);
    return part;
}

PartParam LengthParam(const std::string& name, double value, const std::string& description)
{
    PartParam param;
    param.name = name;
    param.typeCode = kParamLength;
    param.word12 = 1;
    param.length = value;
    param.description = description;
    return param;
}

PartSection EncodeParams(const ParamSection& params)
{
    return MakeSection(kvsdk::kSectParameters, EncodeParamSection(params));
}

} // namespace kvhost
