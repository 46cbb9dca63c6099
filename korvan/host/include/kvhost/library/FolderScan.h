// Finding the library part files of a library folder.
#pragma once

#include <string>
#include <vector>

namespace kvhost {

// A path a load could not take in, and why, in words that follow the path: "cannot be
// read", "holds no part file", ...
struct UnreadPath {
    std::string path;
    std::string why;
};

// Why a file or folder is missed whose name the library cannot hold (FileNames.h).
inline constexpr char kNameNotHeld[] = "has a name the library cannot hold; rename it";
// Why a file or folder is missed that the load could not read.
inline constexpr char kCannotBeRead[] = "cannot be read";

// What is wrong with `folder` as a library folder: "no such folder", "not a folder",
// "the folder cannot be read (<reason>)", ...; empty when it is a folder that can be read.
std::string FolderFault(const std::string& folder);

// The .qbm files under `folder` and all its subfolders, in the byte order of their
// paths relative to `folder`, so that every machine loads them in the same order.
// Subfolders that cannot be read are passed over, each with a message in `problems`
// ("<folder>: the folder cannot be read (<reason>)") and its path in `unread`; false,
// with a message (and `folder` in `unread`), when `folder` itself is not a readable
// folder. Links to folders (on Windows junctions too) are not followed: each goes to
// `folderLinks`, for the caller to judge where it leads. A link whose target is not
// there, which may be a folder or a part file on a disk that is not mounted, is named
// in `problems` and `unread` too.
// Temporary files that an interrupted write left beside a part file are listed in
// `leftovers` when it is given; removing them is the caller's, since only a session
// that may write the folder may.
// `links`, where given, tells beside `paths` which of them are links to a part file, as
// the listing found them.
bool FindPartFiles(const std::string& folder, std::vector<std::string>* paths,
                   std::vector<std::string>* problems, std::vector<UnreadPath>* unread = nullptr,
                   std::vector<std::string>* folderLinks = nullptr, std::vector<std::string>* leftovers = nullptr,
                   std::vector<bool>* links = nullptr);

} // namespace kvhost
