// The parameter sections behind the last parameter lists GetLibPartParams handed out.
// BuildParamSection takes a list back; the section it came from supplies what a
// ParamRecord cannot carry (the section's layout words, parameters of kinds the host
// does not interpret), so that those pass through unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "kvhost/part/LibPartFile.h"
#include "kvplatform/Handle.h"

namespace kvhost {

class ParamListMemory {
public:
    void Remember(QBHandle list, const ParamSection& source);
    // The section `list` was made from, or null when the list is not one of the last
    // handed out (or no longer holds the records it was given with).
    const ParamSection* SourceOf(QBHandle list) const;

private:
    struct Entry {
        QBHandle list = nullptr;
        std::vector<std::string> names;  // the records' names, to see that the list is still ours
        ParamSection source;
    };
    static constexpr size_t kKept = 16;
    std::array<Entry, kKept> entries_{};
    size_t next_ = 0;
};

} // namespace kvhost
