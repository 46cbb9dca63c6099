// What the checks of an add-on's ELF module file (ModuleFileCheck_elf.cpp,
// ModuleFileCheckDynamic_elf.cpp) share: the layout of this host's ELF class, the fields
// they read, and the loaded segments as the loader will place them. The layout is the
// format's own, written out here, so the check needs no system header and reads every
// field through the checked byte reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kvhost/bytes/ByteReader.h"

namespace kvhost::loader::elf {

using bytes::ByteSpan;

// This host's class: 64-bit structures on a 64-bit host, 32-bit ones on the 32-bit host.
constexpr bool kWide = sizeof(void*) == 8;
constexpr unsigned char kClass = kWide ? 2 : 1;  // the header's class byte
constexpr const char* kBits = kWide ? "64-bit" : "32-bit";
constexpr uint64_t kWordSize = kWide ? 8 : 4;  // an address, offset or size of the class

// The sizes of the structures, as this class lays them out.
constexpr uint64_t kHeaderSize = kWide ? 64 : 52;
constexpr uint64_t kSegmentEntrySize = kWide ? 56 : 32;
constexpr uint64_t kSectionEntrySize = kWide ? 64 : 40;
constexpr uint64_t kDynamicEntrySize = 2 * kWordSize;
constexpr uint64_t kSymbolSize = kWide ? 24 : 16;
constexpr uint64_t kRelaSize = 3 * kWordSize;
constexpr uint64_t kRelSize = 2 * kWordSize;

// The identification bytes at the start of the header.
constexpr char kMark[] = "\x7F" "ELF";
constexpr uint64_t kMarkSize = 4;
constexpr uint64_t kClassAt = 4;
constexpr uint64_t kByteOrderAt = 5;
constexpr unsigned char kLittleEndian = 1;

constexpr uint16_t kSharedObject = 3;  // the header's type of a shared object
constexpr uint32_t kNoBits = 8;        // a section that takes no room in the file

// Segment types.
namespace pt {
constexpr uint32_t Load = 1, Dynamic = 2, Note = 4, Tls = 7;
constexpr uint32_t GnuEhFrame = 0x6474E550, GnuRelro = 0x6474E552;
} // namespace pt

// Dynamic section tags.
namespace dt {
constexpr int64_t Null = 0, Needed = 1, PltRelSize = 2, PltGot = 3, Hash = 4, StrTab = 5, SymTab = 6, Rela = 7,
                  RelaSize = 8, RelaEntry = 9, StrSize = 10, SymEntry = 11, Init = 12, Fini = 13, SoName = 14,
                  RPath = 15, Rel = 17, RelSize = 18, RelEntry = 19, PltRel = 20, JmpRel = 23, InitArray = 25,
                  FiniArray = 26, InitArraySize = 27, FiniArraySize = 28, RunPath = 29, PreinitArray = 32,
                  PreinitArraySize = 33;
constexpr int64_t GnuHash = 0x6FFFFEF5, VerSym = 0x6FFFFFF0, VerDef = 0x6FFFFFFC, VerNeed = 0x6FFFFFFE;
} // namespace dt

// The fields of the file header the check reads.
struct Header {
    uint16_t type = 0, machine = 0;
    uint64_t segmentsAt = 0, sectionsAt = 0;
    uint16_t segmentEntrySize = 0, segmentCount = 0, sectionEntrySize = 0, sectionCount = 0;
};
struct Segment {
    uint32_t type = 0;
    uint64_t offset = 0, address = 0, fileSize = 0, memorySize = 0;
};
struct Section {
    uint32_t type = 0;
    uint64_t offset = 0, size = 0;
};
struct DynamicEntry {
    int64_t tag = 0;
    uint64_t value = 0;
};

// The structures at `at` in `file`; a part that lies outside reads as 0 (callers
// check the range first).
Header HeaderOf(ByteSpan file);
Segment SegmentAt(ByteSpan file, uint64_t at);
Section SectionAt(ByteSpan file, uint64_t at);
DynamicEntry DynamicEntryAt(ByteSpan file, uint64_t at);
uint64_t WordAt(ByteSpan file, uint64_t at);  // an address, offset or size

// The loaded segments, in memory order (the check refuses any other).
class LoadedSegments {
public:
    void Add(const Segment& segment) { segments_.push_back(segment); }
    bool Empty() const { return segments_.empty(); }
    const Segment& Last() const { return segments_.back(); }

    // Whether [address, address + length) lies in the memory of one loaded segment.
    bool Hold(uint64_t address, uint64_t length) const;
    // The file offset of [address, address + length), when it lies in the part of one
    // loaded segment that the file fills.
    bool FileOffset(uint64_t address, uint64_t length, uint64_t* offset) const;

private:
    std::vector<Segment> segments_;
};

std::string Hex(uint64_t value);  // "0x12BB0"

// What is wrong with the dynamic section `dynamic` (a segment checked to lie in the
// file and in the loaded segments) and the tables it names; empty when they are sound.
std::string DynamicSectionFault(ByteSpan file, const LoadedSegments& loads, const Segment& dynamic);

} // namespace kvhost::loader::elf
