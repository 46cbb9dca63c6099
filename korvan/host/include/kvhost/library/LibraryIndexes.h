// The look-up tables of the loaded library, so that no search walks the library from
// the start: by file name (letter case ignored), by unique ID and by parent unique ID.
// Each table keeps the library indices of its key in ascending order.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "kvhost/library/LibraryPart.h"

namespace kvhost {

struct UnIDHash {
    size_t operator()(const UnID& id) const;
};

class LibraryIndexes {
public:
    void Add(const LibraryPart& part);
    void Remove(const LibraryPart& part);
    void Clear();

    // The lowest index of a part with that file name (any letter case), or 0.
    int32_t FirstByFileName(const std::string& cp1252Name) const;
    // The lowest index from `start` on of a part with that unique ID, or 0.
    int32_t FirstByUnID(const UnID& id, int32_t start = 1) const;
    // The indices of the parts whose parent is `parent`, ascending; null when none.
    const std::vector<int32_t>* Children(const UnID& parent) const;

private:
    std::unordered_map<std::string, std::vector<int32_t>> byFileName_;
    std::unordered_map<UnID, std::vector<int32_t>, UnIDHash> byUnID_;
    std::unordered_map<UnID, std::vector<int32_t>, UnIDHash> byParent_;
};

} // namespace kvhost
