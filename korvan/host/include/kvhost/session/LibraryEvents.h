// Prints what the host's journal gained since the last print: notifications sent,
// parts written and writes refused, the add-on's 'RLPC' requests, in the order they
// happened.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

#include "kvhost/services/Host.h"

namespace kvhost {

// The name of the service in `slot`, for messages ("FinishLibPart", "'SAVE'").
std::string ServiceName(int slot);

class LibraryEventPrinter {
public:
    void Print(const Host& host, std::ostream& out);

private:
    size_t requests_ = 0, notifications_ = 0, writes_ = 0, refusals_ = 0;
};

} // namespace kvhost
