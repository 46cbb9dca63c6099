#include "kvhost/part/IdentityAdvice.h"

#include "kvhost/text/TextFold.h"

namespace kvhost {

namespace {

const char kCollGuid[] = "coll_guid";
const char kCollName[] = "coll_name";

// The position of the parameter `name` among the source's parameters, or -1.
int ParamIndex(const PartSource& source, const char* name)
{
    for (size_t i = 0; i < source.params.params.size(); ++i)
        if (EqualIgnoringCase(source.params.params[i].name, name))
            return int(i);
    return -1;
}

bool NamesACollMacro(const PartSource& source)
{
    const int guid = ParamIndex(source, kCollGuid);
    const int name = ParamIndex(source, kCollName);
    if (guid < 0 || name < 0)
        return false;
    const bool guidSet = source.textRefs[size_t(guid)] || !source.params.params[size_t(guid)].text.empty();
    return guidSet && !source.params.params[size_t(name)].text.empty();
}

// A part that names a collection macro, unless it derives from another source that
// does: that one is the container type, and this a component of it (a component copied
// from a saved one may carry its type's coll_guid and coll_name).
bool IsContainerType(const PartSource& source, const std::vector<PartSource>& sources)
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

// The name that the container type's coll_guid gives with "unid-of", or empty.
std::string CollMacroName(const PartSource& container)
{
    const int guid = ParamIndex(container, kCollGuid);
    const auto& ref = container.textRefs[size_t(guid)];
    return ref && !ref->unID ? ref->name : std::string();
}

std::string KeepLine(const PartSource& source)
{
    return "; to keep the one it has now, write: identity " + UnIDText(*source.identity);
}

} // namespace

std::vector<std::string> FreshIdentityWarnings(const std::vector<PartSource>& sources, const std::vector<bool>& fresh)
{
    std::vector<std::string> warnings;
    for (size_t i = 0; i < sources.size(); ++i) {
        if (!fresh[i] || !sources[i].identity)
            continue;
        const PartSource& source = sources[i];
        if (IsContainerType(source, sources)) {
            warnings.push_back(source.fileName + ": the container type '" + source.name +
                               "' gets a new identity at every build, and the components saved into it lose "
                               "their parent and drop out of its collection macro when it is rebuilt" +
                               KeepLine(source));
            continue;
        }
        for (const PartSource& container : sources) {
            if (!IsContainerType(container, sources) || !EqualIgnoringCase(CollMacroName(container), source.name))
                continue;
            warnings.push_back(source.fileName + ": the collection macro '" + source.name + "' (the coll_guid of '" +
                               container.name +
                               "') gets a new identity at every build, and a container type built without it "
                               "names no part when it is rebuilt" +
                               KeepLine(source));
            break;
        }
    }
    return warnings;
}

} // namespace kvhost
