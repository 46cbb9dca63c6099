// Finding the library part files of a library folder.
#pragma once

#include <string>
#include <vector>

namespace kvhost {

// The .qbm files under `folder` and all its subfolders, in the byte order of their
// paths relative to `folder`, so that every machine loads them in the same order.
// Folders that cannot be read are passed over with a message in `problems`; false
// when `folder` itself is not a readable folder. Temporary files that an interrupted
// write left beside a part file are removed on the way.
bool FindPartFiles(const std::string& folder, std::vector<std::string>* paths,
                   std::vector<std::string>* problems);

} // namespace kvhost
