// A library part being created: CreateLibPart opens it, AddLibPartSection adds to it,
// FinishLibPart writes it. Until then the library still holds the old part.
//
// A 'SAVE' over an existing part is held the same way: the loaded library shows the
// saved part, but its file keeps the old part until a part is written at its place
// (the component that re-creates it). When that write fails, or the menu command ends
// without one, the library takes the old part back, so a failed replace never leaves
// the saved part in place of the old one.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kvhost/library/LibraryPart.h"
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

    // The part a held 'SAVE' replaces in the loaded library; its file still holds it.
    const LibraryPart* HeldOld() const { return held_ ? &*held_ : nullptr; }
    void Hold(LibraryPart old) { held_ = std::move(old); }
    // Ends the hold and hands back the part it kept, if any.
    std::optional<LibraryPart> TakeHeld();

private:
    bool open_ = false;
    Content content_;
    std::optional<LibraryPart> held_;
};

} // namespace kvhost
