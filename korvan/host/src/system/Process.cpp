/*
 * Reads the id as decimal; text without leading digits gives 0, which counts as ended.
 */
#include "system/Process.h"

#include <cstdlib>

namespace kvhost {

bool ProcessHasEnded(const std::string& id) { return ProcessHasEnded(std::strtol(id.c_str(), nullptr, 10)); }

} // namespace kvhost
