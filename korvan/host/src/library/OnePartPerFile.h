// Which of the part files a load finds become parts: each real file once, however many
// links or library folders reach it, and none in a folder whose name the library cannot
// hold.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kvhost/library/FolderScan.h"
#include "kvhost/library/WritePlace.h"

namespace kvhost {

class OnePartPerFile {
public:
    // For one load of the library folders `folders`; `notes` may be null.
    OnePartPerFile(const std::vector<std::string>& folders, std::vector<std::string>* notes);

    // Whether the file at `path`, found under the library folder `folder` (`link`: as
    // a link, FindPartFiles tells), loads as a part. A file reached again is passed over with a note: a link to a file of the
    // library, or a second library folder's path to it, because the file loads under
    // its own path, where the scan finds it (the path a write through the link lands
    // at); a further link to a file that only links reach, because it loads under the
    // first of them. A hard link is a name of its own, not a link: it loads as a part,
    // one that carries the identity of the other name's part (LoadedLibrary notes the
    // two). A file in a folder whose name the library cannot hold is refused, the
    // folder named once in `problems` and in `unread`: its components are missed.
    bool Admits(const std::string& folder, const std::string& path, bool link, std::vector<std::string>* problems,
                std::vector<UnreadPath>* unread);

    const LibraryPlaces& Places() const { return places_; }

private:
    bool InHeldFolder(const std::string& folder, const std::string& path, std::vector<std::string>* problems,
                      std::vector<UnreadPath>* unread);

    LibraryPlaces places_;
    bool overlap_;
    std::vector<std::string>* notes_;
    std::unordered_map<std::string, std::string> firstLink_;  // real file, the link it loads under
    std::unordered_set<std::string> refusedFolders_;
};

} // namespace kvhost
