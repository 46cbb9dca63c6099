/*
 * Maps a part's folded file name, its identity and its parent's identity to ascending lists of
 * part indexes. Add and Remove both derive the keys from the part passed in, so a part has to be
 * removed while these still are what they were when it was added.
 */
#include "kvhost/library/LibraryIndexes.h"

#include <algorithm>
#include <string_view>

#include "kvhost/text/TextFold.h"

namespace kvhost {
namespace {

// Parts are mostly appended, so the insertion is usually at the end.
void InsertSorted(std::vector<int32_t>& indices, int32_t index)
{
    auto at = std::lower_bound(indices.begin(), indices.end(), index);
    if (at == indices.end() || *at != index)
        indices.insert(at, index);
}

template <typename Map, typename Key>
void EraseSorted(Map& map, const Key& key, int32_t index)
{
    auto found = map.find(key);
    if (found == map.end())
        return;
    std::vector<int32_t>& indices = found->second;
    auto at = std::lower_bound(indices.begin(), indices.end(), index);
    if (at != indices.end() && *at == index)
        indices.erase(at);
    // Erasing 4 from {4} drops the key as well: First reads front() of a list it finds without
    // checking for an empty one.
    if (indices.empty())
        map.erase(found);
}

template <typename Map, typename Key>
int32_t First(const Map& map, const Key& key)
{
    auto found = map.find(key);
    // 0 means no match, so a part with index 0 could not be told from a miss.
    return found == map.end() ? 0 : found->second.front();
}

} // namespace

size_t UnIDHash::operator()(const UnID& id) const
{
    std::string_view main(reinterpret_cast<const char*>(id.main.data()), id.main.size());
    std::string_view revision(reinterpret_cast<const char*>(id.revision.data()), id.revision.size());
    return std::hash<std::string_view>()(main) * 31 + std::hash<std::string_view>()(revision);
}

void LibraryIndexes::Add(const LibraryPart& part)
{
    InsertSorted(byFileName_[FoldCase(part.fileName)], part.index);
    InsertSorted(byUnID_[part.Identity()], part.index);
    if (auto parent = part.Parent())
        InsertSorted(byParent_[*parent], part.index);
}

void LibraryIndexes::Remove(const LibraryPart& part)
{
    EraseSorted(byFileName_, FoldCase(part.fileName), part.index);
    EraseSorted(byUnID_, part.Identity(), part.index);
    if (auto parent = part.Parent())
        EraseSorted(byParent_, *parent, part.index);
}

void LibraryIndexes::Clear()
{
    byFileName_.clear();
    byUnID_.clear();
    byParent_.clear();
}

int32_t LibraryIndexes::FirstByFileName(const std::string& cp1252Name) const
{
    return First(byFileName_, FoldCase(cp1252Name));
}

int32_t LibraryIndexes::FirstByUnID(const UnID& id, int32_t start) const
{
    auto found = byUnID_.find(id);
    if (found == byUnID_.end())
        return 0;
    // With {2, 5, 9}, start 5 gives 5, start 6 gives 9 and start 10 gives 0; passing the last
    // result plus one steps through parts that share an id.
    auto at = std::lower_bound(found->second.begin(), found->second.end(), start);
    return at == found->second.end() ? 0 : *at;
}

const std::vector<int32_t>* LibraryIndexes::Children(const UnID& parent) const
{
    // The pointer leads into the index itself: Add and Remove change the list under it, and it
    // dangles once its key is erased.
    auto found = byParent_.find(parent);
    return found == byParent_.end() ? nullptr : &found->second;
}

} // namespace kvhost
