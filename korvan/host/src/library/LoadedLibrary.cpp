#include "kvhost/library/LoadedLibrary.h"

#include <algorithm>
#include <unordered_set>

#include "kvplatform/Texts.h"
#include "kvhost/library/FolderScan.h"
#include "kvhost/part/LibPartFile.h"

namespace kvhost {

namespace {

std::string FileNameOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return CHUtf8ToCp1252(slash == std::string::npos ? path : path.substr(slash + 1));
}

// The same file name, identity and parent: the keys the indexes hold a part under.
bool SameIndexKeys(const LibraryPart& a, const LibraryPart& b)
{
    return a.fileName == b.fileName && a.Identity() == b.Identity() && a.Parent() == b.Parent();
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

void LoadedLibrary::LoadFolder(const std::string& folder, std::vector<std::string>* seenKeys,
                               std::vector<std::string>* problems)
{
    std::vector<std::string> paths;
    FindPartFiles(folder, &paths, problems);
    for (const std::string& path : paths) {
        LibraryPart part;
        std::string error;
        if (!ReadLibPartFileAt(path, &part.file, &error)) {
            problems->push_back(error);
            continue;
        }
        part.origin = LibraryPart::Origin::File;
        part.path = path;
        part.fileName = FileNameOf(path);
        int32_t index = Put(std::move(part));
        if (seenKeys)
            seenKeys->push_back(slots_[index - 1].part.Key());
    }
}

void LoadedLibrary::LoadFolders(const std::vector<std::string>& folders, std::vector<std::string>* problems)
{
    for (const std::string& folder : folders) {
        folders_.push_back(folder);
        LoadFolder(folder, nullptr, problems);
    }
}

void LoadedLibrary::Reload(std::vector<std::string>* problems)
{
    std::vector<std::string> seen;
    for (const std::string& folder : folders_)
        LoadFolder(folder, &seen, problems);
    std::unordered_set<std::string> seenKeys(seen.begin(), seen.end());
    for (Slot& slot : slots_) {
        if (slot.loaded && slot.part.origin == LibraryPart::Origin::File &&
            !seenKeys.count(slot.part.Key()))
            Empty(slot.part.index);
    }
}

} // namespace kvhost
