// A build that writes a part over a file of another identity cuts off the parts that
// find the old one by its identity: those that derive from it (the components saved
// into a container type) and the container types whose coll_guid names it (a
// collection macro's). Saved components exist only in the library, never among the
// sources, so the build looks for them in the folder it writes into.
#pragma once

#include <string>
#include <vector>

#include "kvhost/part/LibPartFile.h"

namespace kvhost {

// A part file that a build is about to write.
struct PlannedPart {
    std::string sourceFile;  // for messages
    std::string path;        // where it goes
    const LibPartFile* part;
};

// A planned part that replaces a file of another identity which other parts use.
struct IdentityChange {
    std::string sourceFile;
    std::string path;
    UnID inFolder;                   // the identity of the file there now
    UnID built;                      // the identity the build gives
    std::vector<std::string> users;  // "'NAME' (derives from it)" or "'NAME' (names it in coll_guid)"
};

// The changes of `planned` that would cut off a part of the files below `folder`, or
// of the planned parts themselves. A part is named by its path below `folder`. Files
// that cannot be read are passed over (the library load names them).
std::vector<IdentityChange> OrphaningChanges(const std::string& folder, const std::vector<PlannedPart>& planned);

// What the build says of a change: when it refuses to write, and when it was allowed to.
std::string OrphaningRefusal(const IdentityChange& change);
std::string OrphaningWarning(const IdentityChange& change);

} // namespace kvhost
