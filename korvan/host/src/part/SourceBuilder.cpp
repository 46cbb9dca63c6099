// Building a parsed part source: the names it uses become unique IDs.
#include "korvan/sdk/FourCC.h"
#include "kvhost/part/PartSource.h"

namespace kvhost {

namespace {

// An ID written out in the source is used as it stands; otherwise the resolver is asked by name.
// An empty resolver is allowed and makes each reference by name fail, with the file and line of
// the reference in the error.
bool Resolve(const PartSource& source, const SourceRef& ref, const PartNameResolver& resolve, UnID* id,
             std::string* error)
{
    if (ref.unID) {
        *id = *ref.unID;
        return true;
    }
    if (resolve && resolve(ref.name, id))
        return true;
    *error = source.fileName + ":" + std::to_string(ref.line) + ": no part named '" + ref.name + "' is known";
    return false;
}

} // namespace

bool BuildPartSource(const PartSource& source, const PartNameResolver& resolve, LibPartFile* part,
                     std::string* error)
{
    LibPartFile built = source.part;
    built.unID = source.identity ? *source.identity : NewUnID();
    if (source.ancestrySection) {
        std::vector<UnID> ancestors;
        for (const SourceRef& ref : source.ancestors) {
            UnID id;
            if (!Resolve(source, ref, resolve, &id, error))
                return false;
            ancestors.push_back(id);
        }
        built.sections[*source.ancestrySection].content = EncodeAncestry(ancestors);
    }
    if (source.paramSection) {
        ParamSection params = source.params;
        for (size_t i = 0; i < params.params.size(); ++i) {
            if (!source.textRefs[i])
                continue;
            UnID id;
            if (!Resolve(source, *source.textRefs[i], resolve, &id, error))
                return false;
            params.params[i].text = UnIDText(id);
        }
        built.sections[*source.paramSection].content = EncodeParamSection(params);
    }
    // What the host could not read is not built.
    LibPartFile check;
    if (!DecodeLibPartFile(EncodeLibPartFile(built), source.fileName, &check, error))
        return false;
    *part = std::move(built);
    return true;
}

} // namespace kvhost
