// The loaded library: the host's own parts, the parts of the library folders and the
// files that loaded add-ons embed, each under a 1-based library index.
//
// Indices are stable while the library is loaded: a part that is written again, or
// found again by a reload, keeps its index; a new part is appended. A part whose file
// has gone at a reload leaves its index empty (no search reports it, GetLibPart
// refuses it) so that the others keep theirs; it takes the index back if its file
// returns. Folders load in the order given, and within a folder the files in the byte
// order of their relative paths, so indices are the same on every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "kvhost/library/FolderScan.h"
#include "kvhost/library/LibraryIndexes.h"
#include "kvhost/library/LibraryPart.h"

namespace kvhost {

class OnePartPerFile;

class LoadedLibrary {
public:
    // The number of indices given out, empty ones included.
    int32_t Count() const { return int32_t(slots_.size()); }
    // The part at `index`, or null when the index is out of range or empty.
    const LibraryPart* Get(int32_t index) const;

    int32_t FindByFileName(const std::string& cp1252Name) const { return indexes_.FirstByFileName(cp1252Name); }
    // The first part at `start` or later that carries `id`: two files can carry one
    // identity (a copy, a hard link), and a search from past the first finds the next.
    int32_t FindByUnID(const UnID& id, int32_t start = 1) const { return indexes_.FirstByUnID(id, start); }
    // The first part at `start` or later whose parent is `parent`; never the part
    // `parent` itself. 0 when there is none.
    int32_t FindNextChild(const UnID& parent, int32_t start) const;
    // The part whose file is at `path`, or 0.
    int32_t FindByPath(const std::string& path) const;
    int32_t FindEmbedded(uint16_t fileNumber) const;

    // Takes `part` in under the index of the part with the same key, or appends it.
    // Returns the index; `added` tells whether it was appended.
    int32_t Put(LibraryPart part, bool* added = nullptr);
    void Empty(int32_t index);

    // Loads the .qbm files of `folders` (added to the library's folders). Files that
    // cannot be read, and files whose names the library cannot hold (FileNames.h), are
    // refused, each with a message naming the file and the fault in `problems`;
    // folders that cannot be read, and folders whose names the library cannot hold,
    // are named there too, and so are links to folders outside the library folders
    // (the load goes through no folder link); the rest loads. Each real file loads
    // once, under its own path (OnePartPerFile.h); a folder given again, by any path,
    // loads once. `notes` gets a line for each file or folder passed over so, for each
    // link to a folder of the library (its parts load there), for each loaded part
    // whose name differs only in letter case from that of another part, which a search
    // by name finds first, and for each loaded part that carries the identity of a
    // part before it.
    void LoadFolders(const std::vector<std::string>& folders, std::vector<std::string>* problems,
                     std::vector<std::string>* notes = nullptr);
    // Reads every library folder again: known files keep their indices, new ones are
    // appended, parts whose files are gone leave their indices empty. Embedded and
    // built-in parts stay as they are. Messages and notes as for LoadFolders.
    void Reload(std::vector<std::string>* problems, std::vector<std::string>* notes = nullptr);
    const std::vector<std::string>& Folders() const { return folders_; }
    // Whether LoadFolders and Reload remove the temporary files that an interrupted
    // write left beside a part file (they do unless told otherwise). A session that
    // writes nothing removes nothing either: the writer of such a file may still run
    // where this host cannot see it, on another machine or in another process namespace.
    void SetRemovesLeftovers(bool removes) { removesLeftovers_ = removes; }
    // What the last load or reload could not take in, each with why: folders and part
    // files that cannot be read or whose names the library cannot hold, part files
    // refused for what they hold, links to folders outside the library folders, links
    // whose targets are not there, and library folders that hold no part file (a share
    // that is not mounted). While there are any, the library was not read whole.
    const std::vector<UnreadPath>& UnreadPaths() const { return unread_; }

    // Told, as LoadFolders and Reload go, how many part files they have read of all
    // they found so far (the count of all grows folder by folder), so that a person
    // waiting for a large library sees the load go on. Null: nobody is told.
    using LoadProgress = std::function<void(size_t read, size_t all)>;
    void SetLoadProgress(LoadProgress progress) { loadProgress_ = std::move(progress); }

private:
    struct Slot {
        bool loaded = false;
        LibraryPart part;
    };
    // Loads the files of `folder` that `parts` admits; appends the indices of the parts
    // it loaded to `loaded`.
    void LoadFolder(const std::string& folder, OnePartPerFile* parts, std::vector<int32_t>* loaded,
                    std::vector<std::string>* problems, std::vector<std::string>* notes);
    // Notes the link `link` to a folder of the library, or names one that leads outside
    // them as missed.
    void JudgeFolderLink(const std::string& link, const OnePartPerFile& parts, std::vector<std::string>* problems,
                         std::vector<std::string>* notes);
    void NoteCaseTwins(const std::vector<int32_t>& loaded, std::vector<std::string>* notes) const;
    void NoteIdentityTwins(const std::vector<int32_t>& loaded, std::vector<std::string>* notes) const;
    void TellLoadProgress(size_t readNow, size_t foundNow);

    std::vector<Slot> slots_;
    std::unordered_map<std::string, int32_t> byKey_;  // also for empty indices
    LibraryIndexes indexes_;
    std::vector<std::string> folders_;
    std::vector<UnreadPath> unread_;
    std::vector<int32_t> embedded_;  // the indices of embedded parts: they are few
    LoadProgress loadProgress_;
    bool removesLeftovers_ = true;
    size_t loadRead_ = 0, loadFound_ = 0;  // of the load going on, for loadProgress_
};

} // namespace kvhost
