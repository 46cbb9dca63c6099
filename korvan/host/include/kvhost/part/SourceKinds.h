// The two kinds of part that the library's add-on finds by their identity, told from
// part sources alone, the way the add-on tells them: a container type carries the
// parameters coll_guid and coll_name, both set (a component carries them empty, or
// derives from a source that carries them); a collection macro is what a container
// type's coll_guid names, with "unid-of" in a source or as the macro's unique ID in
// GUID text in a built part (`korvan part show` prints a library part so).
#pragma once

#include <string>
#include <vector>

#include "kvhost/part/PartSource.h"

namespace kvhost {

// The position of the parameter `name` among the source's parameters (letter case
// ignored), or -1.
int SourceParamIndex(const PartSource& source, const char* name);

// A part that names a collection macro, unless it derives from another of `sources`
// that does (by name, or by unique ID): that one is the container type, and this a component of it (a component
// copied from a saved one may carry its type's coll_guid and coll_name).
bool IsContainerTypeSource(const PartSource& source, const std::vector<PartSource>& sources);

// The container type of `sources` whose coll_guid names `source`, or null.
const PartSource* ContainerTypeNaming(const PartSource& source, const std::vector<PartSource>& sources);

} // namespace kvhost
