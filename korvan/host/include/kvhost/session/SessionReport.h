// What changed in the library during a session, printed when it ends.
#pragma once

#include <iosfwd>

#include "kvhost/services/Host.h"

namespace kvhost {

void WriteSessionReport(const Host& host, std::ostream& out);

} // namespace kvhost
