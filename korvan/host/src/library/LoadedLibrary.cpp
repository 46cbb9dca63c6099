#include "kvhost/library/LoadedLibrary.h"

#include <algorithm>
#include <unordered_set>

#include "kvhost/library/FolderScan.h"
#include "kvhost/library/WritePlace.h"
#include "kvhost/part/FileNames.h"
#include "kvhost/part/LibPartFile.h"
#include "kvhost/system/FolderLink.h"
#include "kvhost/system/Folders.h"
#include "kvplatform/IO.h"
#include "kvplatform/Texts.h"
#include "library/KnownFolders.h"
#include "library/OnePartPerFile.h"

namespace kvhost {

namespace {

std::string LastStep(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Shown(const LibraryPart& part)
{
    return part.HasFile() ? PrintableName(part.path) : CHCp1252ToUtf8(part.fileName);
}

// The same file name, identity and parent: the keys the indexes hold a part under.
bool SameIndexKeys(const LibraryPart& a, const LibraryPart& b)
{
    return a.fileName == b.fileName && a.Identity() == b.Identity() && a.Parent() == b.Parent();
}

} // namespace

const LibraryPart* LoadedLibrary::Get(int32_t index) const
{
    // Indexes start at 1, so index 1 is slots_[0], and 0 means no part.
    if (index < 1 || index > Count() || !slots_[index - 1].loaded)
        return nullptr;
    return &slots_[index - 1].part;
}

int32_t LoadedLibrary::FindNextChild(const UnID& parent, int32_t start) const
{
    const std::vector<int32_t>* children = indexes_.Children(parent);
    if (children == nullptr)
        return 0;
    // With children 3, 7 and 9, a start of 4 gives 7; a caller that wants the next one passes 8. A
    // start below 1 counts as 1.
    for (auto it = std::lower_bound(children->begin(), children->end(), std::max(start, 1));
         it != children->end(); ++it) {
        // A part that names itself as its parent is not given as its own child, which could send a
        // walk down the tree round in a circle.
        if (!(slots_[*it - 1].part.Identity() == parent))
            return *it;
    }
    return 0;
}

int32_t LoadedLibrary::FindByPath(const std::string& path) const
{
    auto found = byKey_.find("file:" + NormalPartPath(path));
    // byKey_ also keeps the keys of emptied slots, hence the test of `loaded`.
    return found != byKey_.end() && slots_[found->second - 1].loaded ? found->second : 0;
}

int32_t LoadedLibrary::FindEmbedded(uint16_t fileNumber) const
{
    for (int32_t index : embedded_) {
        const LibraryPart* part = Get(index);
        if (part && part->embeddedNumber == fileNumber)
            return index;
    }
    return 0;
}

int32_t LoadedLibrary::Put(LibraryPart part, bool* added)
{
    // Must come before Key(), which contains the path: two spellings of one path would otherwise
    // get two slots.
    if (part.HasFile())
        part.path = NormalPartPath(part.path);
    std::string key = part.Key();
    auto known = byKey_.find(key);
    int32_t index;
    bool reindex = true;
    if (known == byKey_.end()) {
        slots_.emplace_back();
        index = Count();
        byKey_.emplace(std::move(key), index);
        if (part.origin == LibraryPart::Origin::Embedded)
            embedded_.push_back(index);
    } else {
        index = known->second;
        // A part written again under the same keys keeps its place in the indexes:
        // taking it out of a long list of one parent's children and putting it back
        // would move the whole list for every write.
        const Slot& old = slots_[index - 1];
        // An emptied slot is in no index, so it needs Add even when its keys are the same. When
        // they differ, Empty must run while the slot still holds the old part, as Remove looks its
        // entries up by the old keys.
        if (old.loaded && SameIndexKeys(old.part, part))
            reindex = false;
        else
            Empty(index);
    }
    if (added)
        *added = known == byKey_.end();
    Slot& slot = slots_[index - 1];
    part.index = index;
    slot.part = std::move(part);
    slot.loaded = true;
    if (reindex)
        indexes_.Add(slot.part);
    return index;
}

void LoadedLibrary::Empty(int32_t index)
{
    if (index < 1 || index > Count() || !slots_[index - 1].loaded)
        return;
    Slot& slot = slots_[index - 1];
    indexes_.Remove(slot.part);
    slot.loaded = false;
}

void LoadedLibrary::LoadFolder(const std::string& folder, OnePartPerFile* parts, std::vector<int32_t>* loaded,
                               std::vector<std::string>* problems, std::vector<std::string>* notes)
{
    std::vector<std::string> paths, folderLinks, leftovers;
    std::vector<bool> links;
    // A library folder without a single part file is most likely a share that is not
    // mounted: a refresh would take every call of its components out of the macros.
    if (FindPartFiles(folder, &paths, problems, &unread_, &folderLinks, removesLeftovers_ ? &leftovers : nullptr,
                      &links) &&
        paths.empty()) {
        problems->push_back(PrintableName(folder) + ": the library folder holds no part file");
        unread_.push_back({folder, "holds no part file"});
    }
    for (const std::string& link : folderLinks)
        JudgeFolderLink(link, *parts, problems, notes);
    // What a write that never reached its rename left behind; the part beside it is
    // the old one, whole.
    for (const std::string& leftover : leftovers)
        RemoveEntry(IO::PathFromUtf8(leftover));
    TellLoadProgress(0, paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        TellLoadProgress(1, 0);
        if (!parts->Admits(folder, path, links[i], problems, &unread_))
            continue;
        LibraryPart part;
        // A name the library cannot hold would be shown and called under another one.
        const NameFault nameFault = LibraryNameFault(LastStep(path), &part.fileName);
        if (nameFault != NameFault::None) {
            problems->push_back(PrintableName(path) + ": the file name " + NameFaultText(nameFault));
            unread_.push_back({path, kNameNotHeld});
            continue;
        }
        std::string error;
        bool unread = false;
        // A component whose file is not taken in would lose its call in the refresh,
        // whether the file cannot be read or is damaged (half copied, say).
        if (!part.ReadFile(path, &error, &unread)) {
            problems->push_back(error);
            unread_.push_back({path, unread ? kCannotBeRead : "cannot be taken in; copy it again whole, or remove it"});
            continue;
        }
        loaded->push_back(Put(std::move(part)));
    }
}

void LoadedLibrary::JudgeFolderLink(const std::string& link, const OnePartPerFile& parts,
                                    std::vector<std::string>* problems, std::vector<std::string>* notes)
{
    const Path target = RealPathOf(IO::PathFromUtf8(link));
    const std::string shownTarget = PrintableName(IO::Utf8FromPath(target));
    if (!target.empty() && parts.Places().HoldsFolder(target)) {
        if (notes)
            notes->push_back(PrintableName(link) + ": a link to the folder " + shownTarget +
                             " of the library; its parts load there");
        return;
    }
    problems->push_back(PrintableName(link) + ": a link to the folder " + shownTarget +
                        ", outside the library folders; its parts are not loaded");
    unread_.push_back({link, "is a link to a folder outside the library folders; put that folder in its place, or "
                             "add it to the library folders"});
}

void LoadedLibrary::TellLoadProgress(size_t readNow, size_t foundNow)
{
    // The totals run over all folders of one load: with folders of 3 and 5 files the callback sees
    // 0 of 3 up to 3 of 3, then 3 of 8 up to 8 of 8.
    loadRead_ += readNow;
    loadFound_ += foundNow;
    if (loadProgress_)
        loadProgress_(loadRead_, loadFound_);
}

void LoadedLibrary::NoteCaseTwins(const std::vector<int32_t>& loaded, std::vector<std::string>* notes) const
{
    if (notes == nullptr)
        return;
    for (int32_t index : loaded) {
        const LibraryPart& part = slots_[index - 1].part;
        // The search folds case and gives the lowest index: with Door.qbm in slot 2 and door.qbm
        // in slot 5, the note is written for 5.
        const int32_t first = indexes_.FirstByFileName(part.fileName);
        if (first == 0 || first == index || slots_[first - 1].part.fileName == part.fileName)
            continue;
        notes->push_back(Shown(part) + ": the name differs only in letter case from " +
                         Shown(slots_[first - 1].part) + ", which a search by name finds first");
    }
}

void LoadedLibrary::NoteIdentityTwins(const std::vector<int32_t>& loaded, std::vector<std::string>* notes) const
{
    if (notes == nullptr)
        return;
    for (int32_t index : loaded) {
        const LibraryPart& part = slots_[index - 1].part;
        const int32_t first = indexes_.FirstByUnID(part.Identity());
        if (first == 0 || first == index)
            continue;
        notes->push_back(Shown(part) + ": carries the same identity as " + Shown(slots_[first - 1].part) +
                         " (a copy or a hard link of it?): a look-up by that identity cannot tell the two apart, "
                         "and an add-on that finds its parts so leaves them alone; remove one of them or give it "
                         "an identity of its own");
    }
}

void LoadedLibrary::LoadFolders(const std::vector<std::string>& folders, std::vector<std::string>* problems,
                                std::vector<std::string>* notes)
{
    std::vector<std::string> added;
    loadRead_ = loadFound_ = 0;
    KnownFolders known(folders_);
    for (const std::string& folder : folders) {
        // A folder given again, also by another path or through a link, holds the same
        // files: it loads once.
        if (const std::string same = known.AddUnlessKnown(folder); !same.empty()) {
            if (notes)
                notes->push_back(PrintableName(folder) + ": the same folder as " + PrintableName(same) + ", loaded once");
            continue;
        }
        folders_.push_back(folder);
        added.push_back(folder);
    }
    OnePartPerFile parts(folders_, notes);
    std::vector<int32_t> loaded;
    for (const std::string& folder : added)
        LoadFolder(folder, &parts, &loaded, problems, notes);
    NoteCaseTwins(loaded, notes);
    NoteIdentityTwins(loaded, notes);
}

void LoadedLibrary::Reload(std::vector<std::string>* problems, std::vector<std::string>* notes)
{
    OnePartPerFile parts(folders_, notes);
    std::vector<int32_t> loaded;
    unread_.clear();
    loadRead_ = loadFound_ = 0;
    for (const std::string& folder : folders_)
        LoadFolder(folder, &parts, &loaded, problems, notes);
    std::unordered_set<int32_t> seen(loaded.begin(), loaded.end());
    for (Slot& slot : slots_) {
        if (slot.loaded && slot.part.origin == LibraryPart::Origin::File && !seen.count(slot.part.index))
            Empty(slot.part.index);
    }
    NoteCaseTwins(loaded, notes);
    NoteIdentityTwins(loaded, notes);
}

} // namespace kvhost
