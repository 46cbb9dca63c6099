// The 2D and 3D scripts of a saved selection: one commented block per element, its
// box relative to the lowest corner of the selection.
#pragma once

#include <string>
#include <vector>

#include "kvhost/services/Plan.h"

namespace kvhost::services {

// Windows-1252 script texts.
std::string SelectionScript2D(const std::vector<const PlanElement*>& elements, const PlanExtent& extent);
std::string SelectionScript3D(const std::vector<const PlanElement*>& elements, const PlanExtent& extent);

} // namespace kvhost::services
