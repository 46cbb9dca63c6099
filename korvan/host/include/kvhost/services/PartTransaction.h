// A library part being created: CreateLibPart opens it, AddLibPartSection adds to it,
// FinishLibPart writes it. Until then the library still holds the old part.
#pragma once

#include <string>
#include <vector>

#include "kvhost/part/LibPartFile.h"

namespace kvhost {

class PartTransaction {
public:
    struct Content {
        std::string path;               // UTF-8: where the part will be written
        std::string unID, parentUnID;   // as the record of CreateLibPart gave them
        std::vector<PartSection> sections;  // in the order added, one per code
    };

    bool IsOpen() const { return open_; }
    // Opens a new transaction; one left open before is abandoned.
    void Begin(std::string path, std::string unID, std::string parentUnID);
    // Adds a section, replacing one with the same code.
    void Add(PartSection section);
    // Closes the transaction and hands over what it gathered.
    Content Take();

private:
    bool open_ = false;
    Content content_;
};

} // namespace kvhost
