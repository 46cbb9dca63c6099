// The host's own library parts, loaded before anything else and always present.
#pragma once

#include "kvhost/library/LibraryPart.h"

namespace kvhost {

// "Korvan Objekt": the generic object from which every saved selection derives.
// Parameters A, B and ZZYZX; a box of that size in its scripts.
constexpr const char* kGenericObjectFileName = "Korvan Objekt.qbm";
UnID GenericObjectUnID();
LibraryPart GenericObjectPart();

} // namespace kvhost
