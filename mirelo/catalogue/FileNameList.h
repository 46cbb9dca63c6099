// The file names a full refresh has collected, across all entries, for its duplicate
// check. File names compare without regard to letter case.
//
// The names stand in a TypVektor as the refresh collects them; beside it an index by a
// case-folded key keeps every look-up to the few names that can match, so a refresh of
// a large library does linear work. The key is a number, so a look-up needs no memory
// and cannot fail.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "catalogue/CollMacroManager.h"

class CFileNameList {
public:
    CFileNameList();

    bool Contains(const SFileName& name) const { return CollectedAt(name) != 0; }
    // The library index the name was collected from, or 0 when it was not.
    int32_t CollectedAt(const SFileName& name) const;
    // False when memory is short; the name is then not recorded.
    bool Append(const SFileName& name, int32_t libIndex);

private:
    // Equal for any two names that compare equal without regard to case.
    static uint64_t Key(const SFileName& name);

    struct Collected {
        uint32_t position;  // in names_
        int32_t libIndex;
    };

    TypVektor<SFileName, StdAllokator> names_;
    std::unordered_multimap<uint64_t, Collected> index_;  // by key
};
