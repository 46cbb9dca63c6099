#include "catalogue/FileNameList.h"

#include <new>

#include "kvplatform/Texts.h"

CFileNameList::CFileNameList() : names_(10, 10)
{
    names_.Clear();
}

uint64_t CFileNameList::Key(const SFileName& name)
{
    // ASCII letters fold to lower case; every byte above ASCII, where the code page
    // has letters of both cases, becomes one placeholder. The folded bytes are hashed
    // (FNV-1a); the text comparison settles the names that share a key.
    uint64_t key = 0xCBF29CE484222325u;
    for (const char* c = name.name; c < name.name + sizeof name.name && *c != '\0'; ++c) {
        auto byte = static_cast<unsigned char>(*c);
        if (byte >= 0x80)
            byte = 0x80;
        else if (byte >= 'A' && byte <= 'Z')
            byte = static_cast<unsigned char>(byte - 'A' + 'a');
        key = (key ^ byte) * 0x100000001B3u;
    }
    return key;
}

int32_t CFileNameList::CollectedAt(const SFileName& name) const
{
    const auto [first, last] = index_.equal_range(Key(name));
    for (auto it = first; it != last; ++it)
        if (CHCompareTexts(names_[it->second.position].name, -1, name.name, -1, kCHIgnoreCase, 0) == 0)
            return it->second.libIndex;
    return 0;
}

bool CFileNameList::Append(const SFileName& name, int32_t libIndex)
{
    const uint32_t position = names_.Count();
    if (!names_.Append(name))
        return false;
    try {
        index_.emplace(Key(name), Collected{position, libIndex});
    } catch (const std::bad_alloc&) {
        // Short of memory like a failed append: the name counts as not recorded, and
        // the refresh goes on rather than ending in the host.
        return false;
    }
    return true;
}
