// Warnings for part sources that a build gives a fresh identity although the library's
// add-on finds them by it: the components saved into a container type name it by its
// identity as their parent, and a container type names its collection macro by the
// macro's identity in coll_guid. Rebuilt with a new identity, such a part cuts off
// whatever named the old one.
//
// The two kinds are told as SourceKinds.h tells them.
#pragma once

#include <string>
#include <vector>

#include "kvhost/part/PartSource.h"

namespace kvhost {

// One warning for each source of `sources` that `fresh` marks as given a fresh identity
// at this build and that is a container type or a collection macro of one of `sources`.
// Each source's identity is the one it was given. The warning names the source's file,
// the reason, and the identity line that keeps the identity it has now.
std::vector<std::string> FreshIdentityWarnings(const std::vector<PartSource>& sources, const std::vector<bool>& fresh);

} // namespace kvhost
