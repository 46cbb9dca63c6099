#include "kvhost/part/IdentityAdvice.h"

#include "kvhost/part/SourceKinds.h"

namespace kvhost {

namespace {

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
        if (IsContainerTypeSource(source, sources)) {
            warnings.push_back(source.fileName + ": the container type '" + source.name +
                               "' gets a new identity at every build, and the components saved into it lose "
                               "their parent and drop out of its collection macro when it is rebuilt" +
                               KeepLine(source));
        } else if (const PartSource* container = ContainerTypeNaming(source, sources)) {
            warnings.push_back(source.fileName + ": the collection macro '" + source.name + "' (the coll_guid of '" +
                               container->name +
                               "') gets a new identity at every build, and a container type built without it "
                               "names no part when it is rebuilt" +
                               KeepLine(source));
        }
    }
    return warnings;
}

} // namespace kvhost
