// The dynamic section of an add-on's ELF module file and the tables it names, as the loader
// reads them while it opens the module: the section ends with its end entry, names the
// tables every module has, its tables lie in the loaded segments with entries of this
// host's sizes, its names lie in its string table, and every relocation writes inside
// the loaded segments. What the tables hold beyond that (symbols, relocation kinds) the
// loader checks itself or meets when it runs the module, as it meets damaged code.

#include "loader/ModuleFileCheck_elf.h"

namespace kvhost::loader::elf {
namespace {

using std::to_string;

// A dynamic section entry that gives the address of a table, and the entry that gives
// the table's size in bytes (dt::Null where the size is not given).
struct DynamicTable {
    int64_t addressTag;
    int64_t sizeTag;
};
constexpr DynamicTable kTables[] = {
    {dt::PltGot, dt::Null},       {dt::Hash, dt::Null},
    {dt::GnuHash, dt::Null},      {dt::StrTab, dt::StrSize},
    {dt::SymTab, dt::Null},       {dt::Rela, dt::RelaSize},
    {dt::Rel, dt::RelSize},       {dt::JmpRel, dt::PltRelSize},
    {dt::Init, dt::Null},         {dt::Fini, dt::Null},
    {dt::InitArray, dt::InitArraySize}, {dt::FiniArray, dt::FiniArraySize},
    {dt::PreinitArray, dt::PreinitArraySize}, {dt::VerSym, dt::Null},
    {dt::VerDef, dt::Null},       {dt::VerNeed, dt::Null},
};

// The entries that hold an offset into the string table.
constexpr int64_t kNameTags[] = {dt::Needed, dt::SoName, dt::RPath, dt::RunPath};

// An entry that gives the size of one entry of a table, and the size this host reads.
struct EntrySize {
    int64_t tag;
    uint64_t size;
};
constexpr EntrySize kEntrySizes[] = {{dt::SymEntry, kSymbolSize}, {dt::RelaEntry, kRelaSize}, {dt::RelEntry, kRelSize}};

class DynamicCheck {
public:
    DynamicCheck(ByteSpan file, const LoadedSegments& loads) : file_(file), loads_(loads) {}

    std::string Fault(const Segment& dynamic)
    {
        std::string fault = ReadEntries(dynamic);
        if (fault.empty())
            fault = TableFault();
        if (fault.empty())
            fault = NameFault();
        if (fault.empty())
            fault = RelocationsFault();
        return fault.empty() ? fault : "the dynamic section: " + fault;
    }

private:
    std::string ReadEntries(const Segment& dynamic)
    {
        for (uint64_t at = 0; at + kDynamicEntrySize <= dynamic.fileSize; at += kDynamicEntrySize) {
            const DynamicEntry entry = DynamicEntryAt(file_, dynamic.offset + at);
            if (entry.tag == dt::Null)
                return {};
            entries_.push_back(entry);
        }
        return "no end entry within its " + to_string(dynamic.fileSize) + " bytes";
    }

    bool Value(int64_t tag, uint64_t* value) const
    {
        for (const DynamicEntry& entry : entries_)
            if (entry.tag == tag) {
                *value = entry.value;
                return true;
            }
        return false;
    }

    std::string TableFault() const
    {
        uint64_t address = 0;
        if (!Value(dt::StrTab, &address) || !Value(dt::SymTab, &address) ||
            (!Value(dt::Hash, &address) && !Value(dt::GnuHash, &address)))
            return "it lacks the string, symbol or hash table that every module has";
        for (const EntrySize& entry : kEntrySizes) {
            uint64_t size = 0;
            if (Value(entry.tag, &size) && size != entry.size)
                return "entries of " + to_string(size) + " bytes (tag " + to_string(entry.tag) + "), not " +
                       to_string(entry.size);
        }
        uint64_t kind = 0;
        if (Value(dt::PltRel, &kind) && kind != dt::Rela && kind != dt::Rel)
            return "procedure linkage relocations of kind " + to_string(kind);
        for (const DynamicTable& table : kTables) {
            uint64_t length = 1;
            if (!Value(table.addressTag, &address))
                continue;
            if (table.sizeTag != dt::Null)
                Value(table.sizeTag, &length);
            if (!loads_.Hold(address, length))
                return "a table (tag " + to_string(table.addressTag) + ", address " + Hex(address) + ", " +
                       to_string(length) + " bytes) lies outside the loaded segments";
        }
        return {};
    }

    std::string NameFault() const
    {
        uint64_t strings = 0;
        Value(dt::StrSize, &strings);
        for (const DynamicEntry& entry : entries_)
            for (int64_t tag : kNameTags)
                if (entry.tag == tag && entry.value >= strings)
                    return "a name (tag " + to_string(tag) + ") at " + to_string(entry.value) +
                           " lies outside its string table of " + to_string(strings) + " bytes";
        return {};
    }

    // Each relocation of the table at `addressTag`, of `sizeTag` bytes, entries of
    // `entrySize` bytes, writes an address inside the loaded segments (its first word).
    std::string RelocationTableFault(int64_t addressTag, int64_t sizeTag, uint64_t entrySize) const
    {
        uint64_t address = 0;
        uint64_t length = 0;
        if (!Value(addressTag, &address) || !Value(sizeTag, &length))
            return {};
        uint64_t offset = 0;
        if (!loads_.FileOffset(address, length, &offset))
            return "the relocations (tag " + to_string(addressTag) + ") are not in the file";
        for (uint64_t at = 0; at + entrySize <= length; at += entrySize) {
            const uint64_t target = WordAt(file_, offset + at);
            if (!loads_.Hold(target, kWordSize))
                return "a relocation (tag " + to_string(addressTag) + ") writes at " + Hex(target) +
                       ", outside the loaded segments";
        }
        return {};
    }

    std::string RelocationsFault() const
    {
        std::string fault = RelocationTableFault(dt::Rela, dt::RelaSize, kRelaSize);
        if (fault.empty())
            fault = RelocationTableFault(dt::Rel, dt::RelSize, kRelSize);
        uint64_t kind = dt::Rela;
        Value(dt::PltRel, &kind);
        if (fault.empty())
            fault = RelocationTableFault(dt::JmpRel, dt::PltRelSize, kind == dt::Rela ? kRelaSize : kRelSize);
        return fault;
    }

    ByteSpan file_;
    const LoadedSegments& loads_;
    std::vector<DynamicEntry> entries_;
};

} // namespace

std::string DynamicSectionFault(ByteSpan file, const LoadedSegments& loads, const Segment& dynamic)
{
    return DynamicCheck(file, loads).Fault(dynamic);
}

} // namespace kvhost::loader::elf
