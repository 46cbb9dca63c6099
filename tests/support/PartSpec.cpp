/*
 * Gathers a part's identity, ancestors, parameters and scripts through setters that return the
 * object for chaining. Nothing is encoded until Build, which starts from a skeleton with the
 * identity and ancestors, then puts in the parameters as one section and the scripts one by one.
 */
#include "PartSpec.h"

#include "korvan/sdk/FourCC.h"
#include "kvhost/library/NewPartContent.h"

namespace kvtest {

using namespace kvhost;

PartSpec::PartSpec(std::string relativePath) : path_(std::move(relativePath)), id_(NewUnID()) {}

PartSpec& PartSpec::Identity(const UnID& id)
{
    id_ = id;
    return *this;
}

PartSpec& PartSpec::Parent(const UnID& parent, std::vector<UnID> further)
{
    // Replaces ancestors set earlier, whereas parameters and scripts add up over calls. The parent
    // comes first in the list.
    ancestors_ = {parent};
    ancestors_.insert(ancestors_.end(), further.begin(), further.end());
    return *this;
}

PartSpec& PartSpec::Length(const std::string& name, double value, const std::string& description)
{
    params_.push_back(LengthParam(name, value, description));
    return *this;
}

PartSpec& PartSpec::Text(const std::string& name, const std::string& value, const std::string& description)
{
    PartParam param;
    param.name = name;
    param.typeCode = kParamText;
    param.word12 = 0;
    param.text = value;
    param.description = description;
    params_.push_back(param);
    return *this;
}

PartSpec& PartSpec::Flag(const std::string& name, bool on, const std::string& description)
{
    PartParam param;
    param.name = name;
    param.typeCode = kParamFlag;
    param.word12 = 1;
    // The flag is stored as a number, 1 or 0.
    param.flag = on ? 1 : 0;
    param.description = description;
    params_.push_back(param);
    return *this;
}

PartSpec& PartSpec::TemplateParams(const std::string& collGuid, const std::string& collName)
{
    Length("A", 1.0, "X Dimension");
    Length("B", 1.0, "Y Dimension");
    Length("ZZYZX", 1.0, "Z Dimension");
    Flag("KV_show2DHotspotsIn3D", true, "2D Hotspots in 3D zeigen");
    // Replaces the type code that Flag has just set. It reaches that parameter through back(), so
    // it must stay directly after the Flag call, before Text appends the next one.
    params_.back().typeCode = 0x8000000Du;
    Text("coll_guid", collGuid, "GUID des passenden Sammel-Macro");
    Text("coll_name", collName, "Name des passenden Sammel-Macro");
    return *this;
}

PartSpec& PartSpec::Script(uint32_t code, const std::string& text)
{
    scripts_.push_back(ScriptSection(code, text));
    return *this;
}

LibPartFile PartSpec::Build() const
{
    LibPartFile file = NewPartSkeleton(id_, ancestors_);
    // A part without parameters gets no parameter section from here and keeps what the skeleton
    // holds.
    if (!params_.empty()) {
        ParamSection params;
        params.params = params_;
        file.Put(EncodeParams(params));
    }
    // Scripts go in after the parameters, in the order they were added. Build changes no member,
    // so it can be called again.
    for (const PartSection& script : scripts_)
        file.Put(script);
    return file;
}

} // namespace kvtest
