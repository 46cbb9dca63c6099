// The ELF module file of an add-on: a shared object of this host's class, byte order and
// machine, whose program headers, loaded segments, section headers and sections lie
// inside the file; whose loaded segments follow each other in memory; and whose other
// segments that the loader and the unwinder read (dynamic section, notes, read-only
// relocations, exception frame index, thread-local data) lie inside the loaded
// segments. The tables are read entry by entry from the file's bytes, so a file that
// claims huge tables costs no memory beyond its own size.
#include "loader/ModuleFileCheck_elf.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "loader/ModuleFileCheck.h"

namespace kvhost::loader {
namespace elf {

// The machine numbers of the header, for the machines this host is built for.
#if defined(__x86_64__)
constexpr uint16_t kMachine = 62;
#elif defined(__i386__)
constexpr uint16_t kMachine = 3;
#elif defined(__aarch64__)
constexpr uint16_t kMachine = 183;
#else
#error "the machine this host loads modules for is not known"
#endif

using bytes::ByteReader;
using bytes::InRange;
using std::to_string;

namespace {

uint64_t Word(ByteReader& reader)
{
    return kWide ? reader.U64() : reader.U32();
}

} // namespace

uint64_t WordAt(ByteSpan file, uint64_t at)
{
    ByteReader reader(file, at);
    return Word(reader);
}

Header HeaderOf(ByteSpan file)
{
    ByteReader reader(file, 16);  // past the identification bytes
    Header header;
    header.type = reader.U16();
    header.machine = reader.U16();
    reader.Skip(4);  // version
    Word(reader);    // entry point
    header.segmentsAt = Word(reader);
    header.sectionsAt = Word(reader);
    reader.Skip(4 + 2);  // flags, header size
    header.segmentEntrySize = reader.U16();
    header.segmentCount = reader.U16();
    header.sectionEntrySize = reader.U16();
    header.sectionCount = reader.U16();
    return header;
}

Segment SegmentAt(ByteSpan file, uint64_t at)
{
    // The 64-bit class moves the flags up front, beside the type.
    ByteReader reader(file, at);
    Segment segment;
    segment.type = reader.U32();
    if (kWide)
        reader.Skip(4);
    segment.offset = Word(reader);
    segment.address = Word(reader);
    Word(reader);  // physical address
    segment.fileSize = Word(reader);
    segment.memorySize = Word(reader);
    return segment;
}

Section SectionAt(ByteSpan file, uint64_t at)
{
    ByteReader reader(file, at);
    Section section;
    reader.Skip(4);  // name
    section.type = reader.U32();
    Word(reader);  // flags
    Word(reader);  // address
    section.offset = Word(reader);
    section.size = Word(reader);
    return section;
}

DynamicEntry DynamicEntryAt(ByteSpan file, uint64_t at)
{
    ByteReader reader(file, at);
    DynamicEntry entry;
    entry.tag = kWide ? int64_t(reader.U64()) : int64_t(int32_t(reader.U32()));
    entry.value = Word(reader);
    return entry;
}

bool LoadedSegments::Hold(uint64_t address, uint64_t length) const
{
    for (const Segment& load : segments_)
        if (address >= load.address && InRange(address - load.address, length, load.memorySize))
            return true;
    return false;
}

bool LoadedSegments::FileOffset(uint64_t address, uint64_t length, uint64_t* offset) const
{
    for (const Segment& load : segments_)
        if (address >= load.address && InRange(address - load.address, length, load.fileSize)) {
            *offset = load.offset + (address - load.address);
            return true;
        }
    return false;
}

std::string Hex(uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

namespace {

std::string Where(uint64_t offset, uint64_t length)
{
    return "(offset " + to_string(offset) + ", " + to_string(length) + " bytes)";
}

class ModuleFileCheck {
public:
    explicit ModuleFileCheck(ByteSpan file) : file_(file), size_(file.size()) {}

    std::string Fault()
    {
        if (size_ < kMarkSize || std::memcmp(file_.data(), kMark, kMarkSize) != 0)
            return "not a loadable module: it does not begin with the ELF mark \"\\x7F" "ELF\"";
        if (size_ < kHeaderSize)
            return "truncated: " + to_string(size_) + " bytes, the ELF header alone takes " +
                   to_string(kHeaderSize);
        header_ = HeaderOf(file_);
        if (file_[kClassAt] != kClass)
            return std::string("an ELF module of another class; this host loads ") + kBits + " modules";
        if (file_[kByteOrderAt] != kLittleEndian)
            return "an ELF module of another byte order; this host loads little-endian modules";
        if (header_.type != kSharedObject)
            return "not a shared object (ELF type " + to_string(header_.type) + ")";
        if (header_.machine != kMachine)
            return "built for machine " + to_string(header_.machine) + ", this host loads modules for machine " +
                   to_string(kMachine);
        std::string fault = SegmentFault();
        return fault.empty() ? SectionFault() : fault;
    }

private:
    std::string Outside(const std::string& what, uint64_t offset, uint64_t length) const
    {
        return "truncated or damaged: " + what + " " + Where(offset, length) + " lies outside the file of " +
               to_string(size_) + " bytes";
    }

    std::string SegmentFault()
    {
        if (header_.segmentCount == 0)
            return "no program headers: nothing to load";
        if (header_.segmentEntrySize != kSegmentEntrySize)
            return "program header entries of " + to_string(header_.segmentEntrySize) + " bytes, not " +
                   to_string(kSegmentEntrySize);
        const uint64_t tableLength = uint64_t(header_.segmentCount) * kSegmentEntrySize;
        if (!InRange(header_.segmentsAt, tableLength, size_))
            return Outside("the program header table", header_.segmentsAt, tableLength);
        std::vector<std::pair<uint16_t, Segment>> others;
        for (uint16_t i = 0; i < header_.segmentCount; ++i) {
            const Segment segment = SegmentAt(file_, header_.segmentsAt + uint64_t(i) * kSegmentEntrySize);
            if (segment.type != pt::Load) {
                others.emplace_back(i, segment);
                continue;
            }
            const std::string fault = LoadFault(i, segment);
            if (!fault.empty())
                return fault;
            loads_.Add(segment);
        }
        if (loads_.Empty())
            return "no loadable segment";
        for (const auto& [i, segment] : others) {
            const std::string fault = UsedSegmentFault(i, segment);
            if (!fault.empty())
                return fault;
        }
        return {};
    }

    // A loaded segment lies in the file, and in memory after the one before it.
    std::string LoadFault(uint16_t i, const Segment& segment) const
    {
        const std::string what = "segment " + to_string(i);
        if (segment.fileSize > segment.memorySize)
            return what + " holds " + to_string(segment.fileSize) + " bytes of the file but takes only " +
                   to_string(segment.memorySize) + " in memory";
        if (!InRange(segment.offset, segment.fileSize, size_))
            return Outside(what, segment.offset, segment.fileSize);
        if (segment.memorySize > UINTPTR_MAX - segment.address)
            return what + " ends past the address space";
        if (!loads_.Empty() && segment.address < loads_.Last().address + loads_.Last().memorySize)
            return what + " at address " + Hex(segment.address) +
                   " overlaps or precedes the loaded segment before it";
        return {};
    }

    // The segments besides the loaded ones that the loader or the unwinder reads lie in
    // the file and in the memory of a loaded segment.
    std::string UsedSegmentFault(uint16_t i, const Segment& segment) const
    {
        const bool fromFile = segment.type == pt::Dynamic || segment.type == pt::Note ||
                              segment.type == pt::GnuEhFrame || segment.type == pt::Tls;
        if (!fromFile && segment.type != pt::GnuRelro)
            return {};
        const std::string what = "segment " + to_string(i);
        if (fromFile && !InRange(segment.offset, segment.fileSize, size_))
            return Outside(what, segment.offset, segment.fileSize);
        const uint64_t length = fromFile ? segment.fileSize : segment.memorySize;
        if (!loads_.Hold(segment.address, length))
            return what + " (address " + Hex(segment.address) + ", " + to_string(length) +
                   " bytes) lies outside the loaded segments";
        return segment.type == pt::Dynamic ? DynamicSectionFault(file_, loads_, segment) : std::string();
    }

    std::string SectionFault() const
    {
        if (header_.sectionsAt == 0)
            return {};  // no section headers: the loader needs none
        if (header_.sectionEntrySize != kSectionEntrySize)
            return "section header entries of " + to_string(header_.sectionEntrySize) + " bytes, not " +
                   to_string(kSectionEntrySize);
        if (!InRange(header_.sectionsAt, kSectionEntrySize, size_))
            return Outside("the section header table", header_.sectionsAt, kSectionEntrySize);
        // A count too large for the header is kept in the first entry.
        const uint64_t count =
            header_.sectionCount != 0 ? header_.sectionCount : SectionAt(file_, header_.sectionsAt).size;
        if (count > size_ / kSectionEntrySize)  // more than the file holds: its length would wrap
            return "truncated or damaged: the section header table (offset " + to_string(header_.sectionsAt) +
                   ") claims " + to_string(count) + " entries, more than the file of " + to_string(size_) +
                   " bytes holds";
        const uint64_t tableLength = count * kSectionEntrySize;
        if (!InRange(header_.sectionsAt, tableLength, size_))
            return Outside("the section header table", header_.sectionsAt, tableLength);
        for (uint64_t i = 1; i < count; ++i) {
            const Section section = SectionAt(file_, header_.sectionsAt + i * kSectionEntrySize);
            if (section.type != kNoBits && !InRange(section.offset, section.size, size_))
                return Outside("section " + to_string(i), section.offset, section.size);
        }
        return {};
    }

    ByteSpan file_;
    uint64_t size_;
    Header header_;
    LoadedSegments loads_;
};

} // namespace
} // namespace elf

std::string ModuleBytesFault(bytes::ByteSpan file)
{
    return elf::ModuleFileCheck(file).Fault();
}

} // namespace kvhost::loader
