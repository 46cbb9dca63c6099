// Writing a library part file in the host's layout: header, section table, sections.
#include "kvhost/bytes/ByteWriter.h"
#include "kvhost/part/LibPartFile.h"
#include "part/Bytes.h"
#include "part/PartFileLayout.h"

namespace kvhost {

using namespace bytes;
using namespace part;

std::vector<uint8_t> EncodeLibPartFile(const LibPartFile& part)
{
    const size_t count = part.sections.size();
    const size_t tableLength = count * kTableEntrySize;
    std::vector<uint8_t> out(kHeaderSize + tableLength, 0);

    out[0] = 'W';
    out[1] = 'W';
    PutU16(out, kFormatVersionAt, part.formatVersion);
    size_t kept = 0;
    for (const ReservedRange& range : kReservedRanges)
        for (size_t i = 0; i < range.length; ++i)
            out[range.at + i] = part.headerReserved[kept++];
    PutU32(out, kSectionCountAt, uint32_t(count));
    PutU32(out, kFileTypeAt, part.fileType);
    PutU32(out, kCreatorAt, part.creator);
    PutU32(out, kTableCodeAt, kTableCode);
    PutU32(out, kTableOffsetAt, uint32_t(kHeaderSize));
    PutU32(out, kTableLengthAt, uint32_t(tableLength));
    std::copy(part.unID.main.begin(), part.unID.main.end(), out.begin() + kMainIdentityAt);
    std::copy(part.unID.revision.begin(), part.unID.revision.end(), out.begin() + kRevisionIdentityAt);
    PutU32(out, kHeaderWord100At, part.headerWord100);

    for (size_t i = 0; i < count; ++i) {
        const PartSection& section = part.sections[i];
        const size_t offset = out.size();
        const size_t length = kSectionHeaderSize + section.content.size();
        const size_t entry = kHeaderSize + i * kTableEntrySize;
        PutU32(out, entry, section.code);
        PutU32(out, entry + 4, uint32_t(offset));
        PutU32(out, entry + 8, uint32_t(length));
        PutU32(out, entry + 12, section.entryWord);

        AppendU32(out, section.code);
        out.push_back('W');
        out.push_back('W');
        out.push_back(uint8_t(section.version));
        out.push_back(uint8_t(section.version >> 8));
        AppendU32(out, uint32_t(length));
        AppendU32(out, section.tailWord);
        AppendBytes(out, section.content.data(), section.content.size());
    }
    return out;
}

} // namespace kvhost
