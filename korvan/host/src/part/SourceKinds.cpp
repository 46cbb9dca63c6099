#include "kvhost/part/SourceKinds.h"

#include "kvhost/text/TextFold.h"

namespace kvhost {

namespace {

const char kCollGuid[] = "coll_guid";
const char kCollName[] = "coll_name";

bool NamesACollMacro(const PartSource& source)
{
    const int guid = SourceParamIndex(source, kCollGuid);
    const int name = SourceParamIndex(source, kCollName);
    if (guid < 0 || name < 0)
        return false;
    const bool guidSet = source.textRefs[size_t(guid)] || !source.params.params[size_t(guid)].text.empty();
    return guidSet && !source.params.params[size_t(name)].text.empty();
}

// The name that the container type's coll_guid gives with "unid-of", or empty.
std::string CollMacroName(const PartSource& container)
{
    const int guid = SourceParamIndex(container, kCollGuid);
    const auto& ref = container.textRefs[size_t(guid)];
    return ref && !ref->unID ? ref->name : std::string();
}

} // namespace

int SourceParamIndex(const PartSource& source, const char* name)
{
    for (size_t i = 0; i < source.params.params.size(); ++i)
        if (EqualIgnoringCase(source.params.params[i].name, name))
            return int(i);
    return -1;
}

bool IsContainerTypeSource(const PartSource& source, const std::vector<PartSource>& sources)
{
    if (!NamesACollMacro(source))
        return false;
    if (source.ancestors.empty() || source.ancestors[0].unID)
        return true;
    for (const PartSource& other : sources)
        if (&other != &source && EqualIgnoringCase(other.name, source.ancestors[0].name) && NamesACollMacro(other))
            return false;
    return true;
}

const PartSource* ContainerTypeNaming(const PartSource& source, const std::vector<PartSource>& sources)
{
    for (const PartSource& container : sources)
        if (IsContainerTypeSource(container, sources) && EqualIgnoringCase(CollMacroName(container), source.name))
            return &container;
    return nullptr;
}

} // namespace kvhost
