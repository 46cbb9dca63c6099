/*
 * Translates the icon directory of a module into that of an .ico file. ReadIconGroup parses the
 * resource form, whose entries name their pictures by icon number; IcoFile writes the file form,
 * whose entries give each picture's offset. Between the two calls the caller looks up the pictures
 * and passes them in the order of the entries.
 */
#include "kvhost/addon/IconGroup.h"

#include "kvhost/bytes/ByteReader.h"
#include "kvhost/bytes/ByteWriter.h"

namespace kvhost::addon {

using bytes::ByteSpan;
using bytes::InRange;
using bytes::U16At;
using bytes::U32At;

namespace {

constexpr size_t kDirectoryHeaderSize = 6;
// A resource entry ends in a 16-bit icon number where a file entry has a 32-bit offset, hence 14
// bytes against 16.
constexpr size_t kGroupEntrySize = 14;
constexpr size_t kFileEntrySize = 16;
constexpr uint16_t kIconType = 1;

} // namespace

bool ReadIconGroup(ByteSpan group, std::vector<IconGroupEntry>* entries, std::string* error)
{
    entries->clear();
    if (group.size() < kDirectoryHeaderSize) {
        *error = "truncated icon directory: " + std::to_string(group.size()) + " bytes";
        return false;
    }
    if (U16At(group, 0) != 0 || U16At(group, 2) != kIconType) {
        *error = "not an icon directory (header values " + std::to_string(U16At(group, 0)) + ", " +
                 std::to_string(U16At(group, 2)) + ")";
        return false;
    }
    const uint16_t count = U16At(group, 4);
    if (count == 0) {
        *error = "the icon directory lists no image";
        return false;
    }
    // Checked once for the whole table, so the loop below reads its entries without further
    // checks.
    if (!InRange(kDirectoryHeaderSize, size_t(count) * kGroupEntrySize, group.size())) {
        *error = "truncated icon directory: " + std::to_string(count) + " entries need " +
                 std::to_string(kDirectoryHeaderSize + count * kGroupEntrySize) + " bytes, it has " +
                 std::to_string(group.size());
        return false;
    }
    for (uint16_t i = 0; i < count; ++i) {
        // The second entry starts at 6 + 14 = 20. The byte at offset 3 of an entry is not read;
        // IcoFile writes 0 there.
        const size_t at = kDirectoryHeaderSize + i * kGroupEntrySize;
        IconGroupEntry entry;
        entry.width = group[at];
        entry.height = group[at + 1];
        entry.colourCount = group[at + 2];
        entry.planes = U16At(group, at + 4);
        entry.bitCount = U16At(group, at + 6);
        entry.bytes = U32At(group, at + 8);
        entry.iconNumber = U16At(group, at + 12);
        entries->push_back(entry);
    }
    return true;
}

// `pictures` must hold one span for each entry, at the same index. The size written is that of the
// span, not the entry's `bytes`.
std::vector<uint8_t> IcoFile(const std::vector<IconGroupEntry>& entries,
                             const std::vector<ByteSpan>& pictures)
{
    std::vector<uint8_t> out;
    bytes::AppendU16(out, 0);
    bytes::AppendU16(out, kIconType);
    bytes::AppendU16(out, uint16_t(entries.size()));
    // The first picture follows the directory: with two entries it starts at 6 + 2 * 16 = 38, and
    // if it has 100 bytes the second starts at 138.
    uint32_t offset = uint32_t(kDirectoryHeaderSize + entries.size() * kFileEntrySize);
    for (size_t i = 0; i < entries.size(); ++i) {
        const IconGroupEntry& entry = entries[i];
        out.insert(out.end(), {entry.width, entry.height, entry.colourCount, 0});
        bytes::AppendU16(out, entry.planes);
        bytes::AppendU16(out, entry.bitCount);
        bytes::AppendU32(out, uint32_t(pictures[i].size()));
        bytes::AppendU32(out, offset);
        offset += uint32_t(pictures[i].size());
    }
    // The pictures must follow in the order in which the offsets were counted.
    for (ByteSpan picture : pictures)
        out.insert(out.end(), picture.begin(), picture.end());
    return out;
}

} // namespace kvhost::addon
