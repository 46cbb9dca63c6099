#include "kvhost/library/LoadedLibrary.h"

#include <algorithm>
#include <filesystem>
#include <unordered_set>

#include "kvplatform/Texts.h"
#include "kvhost/library/FolderScan.h"
#include "kvhost/library/WritePlace.h"
#include "kvhost/part/FileNames.h"
#include "kvhost/part/LibPartFile.h"
#include "kvplatform/IO.h"

namespace kvhost {

namespace fs = std::filesystem;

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

// Appends the files of `found` (under `folder`) to `paths`, except those in a folder
// whose name the library cannot hold: its parts would be listed under another folder's
// name. Each such folder is named once in `problems`.
void KeepFilesOfHeldFolders(const std::string& folder, const std::vector<std::string>& found,
                            std::vector<std::string>* paths, std::vector<std::string>* problems)
{
    const fs::path root = IO::PathFromUtf8(folder);
    std::unordered_set<std::string> refused;
    for (const std::string& path : found) {
        fs::path step = root;
        bool held = true;
        for (const fs::path& name : IO::PathFromUtf8(path).lexically_relative(root).parent_path()) {
            step /= name;
            std::string cp1252;
            const NameFault fault = LibraryNameFault(IO::Utf8FromPath(name), &cp1252);
            if (fault == NameFault::None)
                continue;
            held = false;
            const std::string shown = PrintableName(IO::Utf8FromPath(step));
            if (refused.insert(shown).second)
                problems->push_back(shown + ": the folder name " + NameFaultText(fault));
            break;
        }
        if (held)
            paths->push_back(path);
    }
}

} // namespace

const LibraryPart* LoadedLibrary::Get(int32_t index) const
{
    if (index < 1 || index > Count() || !slots_[index - 1].loaded)
        return nullptr;
    return &slots_[index - 1].part;
}

int32_t LoadedLibrary::FindNextChild(const UnID& parent, int32_t start) const
{
    const std::vector<int32_t>* children = indexes_.Children(parent);
    if (children == nullptr)
        return 0;
    for (auto it = std::lower_bound(children->begin(), children->end(), std::max(start, 1));
         it != children->end(); ++it) {
        if (!(slots_[*it - 1].part.Identity() == parent))
            return *it;
    }
    return 0;
}

int32_t LoadedLibrary::FindByPath(const std::string& path) const
{
    auto found = byKey_.find("file:" + NormalPartPath(path));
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

void LoadedLibrary::LoadFiles(const std::vector<std::string>& folders, std::vector<int32_t>* loaded,
                              std::vector<std::string>* problems, std::vector<std::string>* notes)
{
    std::vector<std::string> paths;
    for (const std::string& folder : folders) {
        std::vector<std::string> found;
        FindPartFiles(folder, &found, problems);
        KeepFilesOfHeldFolders(folder, found, &paths, problems);
    }
    // Each real file is one part, however many links or library folders reach it: the
    // library holds it under its own path, where the scan finds it, and passes over the
    // other names with a note. A file that only links reach loads under the first.
    const LibraryPlaces places(folders_);
    const bool overlap = places.Overlap();
    std::unordered_set<std::string> scanned;  // in the library's form, filled when first asked
    const auto wasScanned = [&](const std::string& libraryPath) {
        if (scanned.empty())
            for (const std::string& path : paths)
                scanned.insert(NormalPartPath(path));
        return scanned.count(libraryPath) != 0;
    };
    std::unordered_map<std::string, std::string> firstLink;  // real file, the link it loaded under
    for (const std::string& path : paths) {
        std::error_code ec;
        const fs::path systemPath = IO::PathFromUtf8(path);
        const bool link = fs::is_symlink(fs::symlink_status(systemPath, ec));
        if (link || overlap) {
            const std::string own = places.LibraryPathOf(path);
            if (own != NormalPartPath(path) && (wasScanned(own) || FindByPath(own) != 0)) {
                if (notes)
                    notes->push_back(PrintableName(path) + (link ? ": a link to " : ": the same file as ") +
                                     PrintableName(own) + ", loaded once, as that part");
                continue;
            }
            const fs::path real = fs::weakly_canonical(systemPath, ec);
            const auto first = firstLink.emplace(ec ? path : IO::Utf8FromPath(real), path);
            if (!first.second) {
                if (notes)
                    notes->push_back(PrintableName(path) + (link ? ": a link to the same file as " : ": the same file as ") +
                                     PrintableName(first.first->second) + ", loaded once, as that part");
                continue;
            }
        }
        LoadFile(path, loaded, problems);
    }
}

void LoadedLibrary::LoadFile(const std::string& path, std::vector<int32_t>* loaded, std::vector<std::string>* problems)
{
    LibraryPart part;
    // A name the library cannot hold would be shown and called under another one.
    const NameFault nameFault = LibraryNameFault(LastStep(path), &part.fileName);
    if (nameFault != NameFault::None) {
        problems->push_back(PrintableName(path) + ": the file name " + NameFaultText(nameFault));
        return;
    }
    std::string error;
    if (!ReadLibPartFileAt(path, &part.file, &error)) {
        problems->push_back(error);
        return;
    }
    part.origin = LibraryPart::Origin::File;
    part.path = path;
    loaded->push_back(Put(std::move(part)));
}

void LoadedLibrary::NoteCaseTwins(const std::vector<int32_t>& loaded, std::vector<std::string>* notes) const
{
    if (notes == nullptr)
        return;
    for (int32_t index : loaded) {
        const LibraryPart& part = slots_[index - 1].part;
        const int32_t first = indexes_.FirstByFileName(part.fileName);
        if (first == 0 || first == index || slots_[first - 1].part.fileName == part.fileName)
            continue;
        notes->push_back(Shown(part) + ": the name differs only in letter case from " +
                         Shown(slots_[first - 1].part) + ", which a search by name finds first");
    }
}

void LoadedLibrary::LoadFolders(const std::vector<std::string>& folders, std::vector<std::string>* problems,
                                std::vector<std::string>* notes)
{
    std::vector<std::string> added;
    for (const std::string& folder : folders) {
        // A folder given again, also by another path or through a link, holds the same
        // files: it loads once.
        if (const std::string same = LibraryPlaces(folders_).SameFolderAs(folder); !same.empty()) {
            if (notes)
                notes->push_back(PrintableName(folder) + ": the same folder as " + PrintableName(same) + ", loaded once");
            continue;
        }
        folders_.push_back(folder);
        added.push_back(folder);
    }
    std::vector<int32_t> loaded;
    LoadFiles(added, &loaded, problems, notes);
    NoteCaseTwins(loaded, notes);
}

void LoadedLibrary::Reload(std::vector<std::string>* problems, std::vector<std::string>* notes)
{
    std::vector<int32_t> loaded;
    LoadFiles(folders_, &loaded, problems, notes);
    std::unordered_set<int32_t> seen(loaded.begin(), loaded.end());
    for (Slot& slot : slots_) {
        if (slot.loaded && slot.part.origin == LibraryPart::Origin::File && !seen.count(slot.part.index))
            Empty(slot.part.index);
    }
    NoteCaseTwins(loaded, notes);
}

} // namespace kvhost
