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

// Whether `ref` names `part`: by name in a source, by unique ID in a built part.
bool Names(const SourceRef& ref, const PartSource& part)
{
    return ref.unID ? part.identity == ref.unID : EqualIgnoringCase(ref.name, part.name);
}

// Whether the container type's coll_guid names `macro`: with "unid-of" in a source, or
// as the macro's unique ID in GUID text, which is what a built part holds.
bool NamesCollMacro(const PartSource& container, const PartSource& macro)
{
    const int guid = SourceParamIndex(container, kCollGuid);
    if (const auto& ref = container.textRefs[size_t(guid)])
        return Names(*ref, macro);
    UnID id;
    return ParseUnIDText(container.params.params[size_t(guid)].text, &id) && macro.identity == id;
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
    if (source.ancestors.empty())
        return true;
    for (const PartSource& other : sources)
        if (&other != &source && Names(source.ancestors[0], other) && NamesACollMacro(other))
            return false;
    return true;
}

const PartSource* ContainerTypeNaming(const PartSource& source, const std::vector<PartSource>& sources)
{
    for (const PartSource& container : sources)
        if (IsContainerTypeSource(container, sources) && NamesCollMacro(container, source))
            return &container;
    return nullptr;
}

} // namespace kvhost
