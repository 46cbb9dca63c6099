// The build's checks of collection macros: what makes the add-on write a macro other
// than its author meant, without an alert. A collection macro is one that a container
// type of the sources names (SourceKinds.h) or one that carries a parameter qb_ptype.
//
// - a named macro without a text parameter qb_ptype, which the written calls test;
// - a call template that hands over, as NAME=VALUE, a VALUE that is no parameter of the
//   macro (the calls then pass a value the macro does not have);
// - a "[MACRO_CALL" in the 2D or 3D script with no "MACRO_CALL]" after it;
// - marker words in the text before the block: the first "[MACRO_CALL" counts wherever
//   it stands, so one inside a comment takes the template from there, and a
//   "MACRO_CALL]" before it is text that names a marker.
// A description longer than the library can hold is no warning: the build refuses it.
#pragma once

#include <string>
#include <vector>

#include "kvhost/part/PartSource.h"

namespace kvhost {

// One warning a fault, "<fileName>:<line>: <what, and what to do>".
std::vector<std::string> CollectionMacroWarnings(const std::vector<PartSource>& sources);

} // namespace kvhost
