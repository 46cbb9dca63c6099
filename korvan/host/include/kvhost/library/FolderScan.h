// Finding the library part files of a library folder.
#pragma once

#include <string>
#include <vector>

namespace kvhost {

// What is wrong with `folder` as a library folder: "no such folder", "not a folder",
// "the folder cannot be read (<reason>)", ...; empty when it is a folder that can be read.
std::string FolderFault(const std::string& folder);

// The .qbm files under `folder` and all its subfolders, in the byte order of their
// paths relative to `folder`, so that every machine loads them in the same order.
// Subfolders that cannot be read are passed over, each with a message in `problems`
// ("<folder>: the folder cannot be read (<reason>)") and its path in `unread`; false,
// with a message (and `folder` in `unread`), when `folder` itself is not a readable
// folder. Links to folders are not followed. A .qbm link whose target is not there
// is named in `problems` and `unread` too.
// Temporary files that an interrupted write left beside a part file are listed in
// `leftovers` when it is given; removing them is the caller's, since only a session
// that may write the folder may.
bool FindPartFiles(const std::string& folder, std::vector<std::string>* paths,
                   std::vector<std::string>* problems, std::vector<std::string>* unread = nullptr,
                   std::vector<std::string>* leftovers = nullptr);

} // namespace kvhost
