// The section list of a part and its ancestry.
#include "kvhost/part/LibPartFile.h"

#include <algorithm>

#include "korvan/sdk/FourCC.h"
#include "kvhost/bytes/ByteReader.h"
#include "kvhost/bytes/ByteWriter.h"
#include "part/Bytes.h"

namespace kvhost {

namespace {

// Keeps a part's sections as a plain list looked up by code, and converts the ancestry section
// between bytes and identity pairs. SetAncestors writes through EncodeAncestry, Ancestors reads
// everything back through DecodeAncestry, and ParentUnID takes only the first entry straight from
// the bytes. Both readers accept the content only when its size is exactly the head plus the
// counted entries.
constexpr size_t kAncestryHead = 32;  // 1, the count, 24 zero bytes
constexpr size_t kAncestorSize = 32;  // two identity values

} // namespace

uint16_t DefaultSectionVersion(uint32_t code)
{
    if (code == kvsdk::kSectAncestry || code == kvsdk::FourCC("MCRS"))
        return 1;
    if (code == kvsdk::kSectParameters)
        return 19;
    return 0;
}

// Returns the first match. The pointer leads into the vector, so an insertion or removal of
// sections can leave it dangling.
PartSection* LibPartFile::Find(uint32_t code)
{
    auto it = std::find_if(sections.begin(), sections.end(), [code](const PartSection& s) { return s.code == code; });
    return it == sections.end() ? nullptr : &*it;
}

const PartSection* LibPartFile::Find(uint32_t code) const
{
    return const_cast<LibPartFile*>(this)->Find(code);
}

// A section that replaces another keeps its place in the list, and with it its place in the
// written file.
void LibPartFile::Put(PartSection section)
{
    if (PartSection* old = Find(section.code))
        *old = std::move(section);
    else
        sections.push_back(std::move(section));
}

void LibPartFile::Remove(uint32_t code)
{
    std::erase_if(sections, [code](const PartSection& s) { return s.code == code; });
}

bool DecodeAncestry(const std::vector<uint8_t>& content, std::vector<UnID>* ancestors)
{
    if (content.size() < kAncestryHead)
        return false;
    const uint64_t count = bytes::U32At(content, 4);
    if (content.size() != kAncestryHead + count * kAncestorSize)
        return false;
    ancestors->clear();
    for (size_t at = kAncestryHead; at < content.size(); at += kAncestorSize) {
        UnID id;
        std::copy_n(content.begin() + at, 16, id.main.begin());
        std::copy_n(content.begin() + at + 16, 16, id.revision.begin());
        ancestors->push_back(id);
    }
    return true;
}

std::vector<uint8_t> EncodeAncestry(const std::vector<UnID>& ancestors)
{
    std::vector<uint8_t> content;
    bytes::AppendU32(content, 1);
    bytes::AppendU32(content, uint32_t(ancestors.size()));
    content.resize(kAncestryHead, 0);
    for (const UnID& id : ancestors) {
        bytes::AppendBytes(content, id.main.data(), id.main.size());
        bytes::AppendBytes(content, id.revision.data(), id.revision.size());
    }
    return content;
}

std::vector<UnID> LibPartFile::Ancestors() const
{
    std::vector<UnID> ancestors;
    const PartSection* ancs = Find(kvsdk::kSectAncestry);
    // A missing section and a malformed one both give an empty list.
    if (!ancs || !DecodeAncestry(ancs->content, &ancestors))
        return {};
    return ancestors;
}

void LibPartFile::SetAncestors(const std::vector<UnID>& ancestors)
{
    // No ancestors means no section at all, not a section with a count of 0.
    if (ancestors.empty()) {
        Remove(kvsdk::kSectAncestry);
        return;
    }
    if (PartSection* ancs = Find(kvsdk::kSectAncestry)) {
        // Only the content changes; the version and the words kept from the file stay.
        ancs->content = EncodeAncestry(ancestors);
        return;
    }
    PartSection ancs;
    ancs.code = kvsdk::kSectAncestry;
    ancs.version = DefaultSectionVersion(ancs.code);
    ancs.content = EncodeAncestry(ancestors);
    // A new ancestry goes first in the list and is therefore written first.
    sections.insert(sections.begin(), std::move(ancs));
}

std::optional<UnID> LibPartFile::ParentUnID() const
{
    // Read in place: the services ask for it with every record they fill.
    const PartSection* ancs = Find(kvsdk::kSectAncestry);
    if (ancs == nullptr || ancs->content.size() < kAncestryHead)
        return std::nullopt;
    const std::vector<uint8_t>& content = ancs->content;
    const uint64_t count = bytes::U32At(content, 4);
    if (count == 0 || content.size() != kAncestryHead + count * kAncestorSize)
        return std::nullopt;
    UnID parent;
    std::copy_n(content.begin() + kAncestryHead, 16, parent.main.begin());
    std::copy_n(content.begin() + kAncestryHead + 16, 16, parent.revision.begin());
    return parent;
}

} // namespace kvhost
