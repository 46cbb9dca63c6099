// Where a write to a library part file lands, with links resolved the way the folder
// scan sees them: the scan does not follow links to folders, and reads a part file
// that is a link through to its target.
#pragma once

#include <string>
#include <vector>

namespace kvhost {

struct WritePlace {
    std::string libraryPath;  // the path the folder scan finds the part under
    std::string filePath;     // the file the bytes go to: the target of a part that is a link
};

// The place of a write to `path` (UTF-8) in a library of `folders`. A path through a
// link to a folder is taken to the real folder, under the library folder that holds
// it, so that the next scan finds the part where it was written. False, with
// "<path>: <fault>" in `error`, when the real location of the part's folder, or of
// the target of a part that is a link, lies outside every library folder.
bool FindWritePlace(const std::vector<std::string>& folders, const std::string& path, WritePlace* place,
                    std::string* error);

} // namespace kvhost
