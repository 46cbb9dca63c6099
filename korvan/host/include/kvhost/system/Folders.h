// Folders and what is in them, as the system shows them: what is at a path, the
// entries of a folder, making and removing, real locations. The same on both targets
// (Folders.cpp). A reason is the system's, worded as SystemError.h words it, so that a
// refusal reads "<path>: <what> (<reason>)" on both.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kvhost/system/Path.h"

namespace kvhost {

enum class EntryKind {
    NotThere,
    Folder,
    File,
    Link,     // only where links are not followed; a link as LinkAt tells it, a junction too
    Other,    // a device, a pipe, a socket
    Unknown,  // the system cannot say (a folder on the way may not be looked at)
};

// What the entry at `path` is itself: a link is a Link, whatever it leads to.
EntryKind KindOfEntry(const Path& path);
// What `path` leads to, every link followed; with the system's reason in `reason`
// when that is Unknown.
EntryKind KindOfTarget(const Path& path, std::string* reason = nullptr);
// KindOfTarget(path) is a folder / is anything at all.
bool IsFolder(const Path& path);
bool Exists(const Path& path);

struct FolderEntry {
    Path path;        // the folder's path joined with the entry's name
    EntryKind kind;   // the entry itself, a link being a Link
    EntryKind target; // what it leads to: `kind`, or for a link what is behind it
};

// The entries of `folder`, in the system's order. False, with the system's reason,
// when it cannot be listed; the entries listed before a failure halfway are kept.
bool ListFolder(const Path& folder, std::vector<FolderEntry>* entries, std::string* reason);
// Shows `visit` every entry below `folder`, each folder's entries right after it,
// until it returns false; links to folders are not gone through. A folder below that
// cannot be listed is left out and the walk goes on. False when the walk was stopped
// or a folder was left out; then, for the first folder left out, its refusal
// ("<folder>: cannot list the folder (<reason>)") in `error` where given.
bool WalkFolderTree(const Path& folder, const std::function<bool(const FolderEntry&)>& visit,
                    std::string* error = nullptr);

// Makes `folder` and whatever is missing above it; `made` (where given) gets the
// folders made, the deepest first. False with "<folder>: cannot create the folder
// (<reason>)" when it is not a folder afterwards.
bool MakeFolders(const Path& folder, std::string* error, std::vector<Path>* made = nullptr);
// Removes the file, the link or the empty folder at `path`; false when nothing was
// removed.
bool RemoveEntry(const Path& path);

// `path` made absolute against the current folder; `path` itself when the system
// cannot tell the current folder.
Path AbsolutePath(const Path& path);
// Where `path` really is: every link followed as far as the path exists, "." and ".."
// taken out; empty when the system cannot say.
Path RealLocation(const Path& path);
// What the link at `link` names, as it names it; false when it is no link or cannot be
// read.
bool LinkTarget(const Path& link, Path* target);

} // namespace kvhost
