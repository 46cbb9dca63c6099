// The dynamic section of an add-on's ELF image and the tables it names, as the loader
// reads them while it opens the module: the section ends with its end entry, names the
// tables every module has, its tables lie in the loaded segments with entries of this
// host's sizes, its names lie in its string table, and every relocation writes inside
// the loaded segments. What the tables hold beyond that (symbols, relocation kinds) the
// loader checks itself or meets when it runs the module, as it meets damaged code.

#include "loader/ImageCheck_elf.h"

namespace kvhost::loader::elf {
namespace {

using std::to_string;

// A dynamic section entry that gives the address of a table, and the entry that gives
// the table's size in bytes (DT_NULL where the size is not given).
struct DynamicTable {
    int64_t addressTag;
    int64_t sizeTag;
};
constexpr DynamicTable kTables[] = {
    {DT_PLTGOT, DT_NULL},           {DT_HASH, DT_NULL},
    {DT_GNU_HASH, DT_NULL},         {DT_STRTAB, DT_STRSZ},
    {DT_SYMTAB, DT_NULL},           {DT_RELA, DT_RELASZ},
    {DT_REL, DT_RELSZ},             {DT_JMPREL, DT_PLTRELSZ},
    {DT_INIT, DT_NULL},             {DT_FINI, DT_NULL},
    {DT_INIT_ARRAY, DT_INIT_ARRAYSZ}, {DT_FINI_ARRAY, DT_FINI_ARRAYSZ},
    {DT_PREINIT_ARRAY, DT_PREINIT_ARRAYSZ}, {DT_VERSYM, DT_NULL},
    {DT_VERDEF, DT_NULL},           {DT_VERNEED, DT_NULL},
};

// The entries that hold an offset into the string table.
constexpr int64_t kNameTags[] = {DT_NEEDED, DT_SONAME, DT_RPATH, DT_RUNPATH};

// An entry that gives the size of one entry of a table, and the size this host reads.
struct EntrySize {
    int64_t tag;
    uint64_t size;
};
constexpr EntrySize kEntrySizes[] = {{DT_SYMENT, sizeof(Sym)}, {DT_RELAENT, sizeof(Rela)}, {DT_RELENT, sizeof(Rel)}};

class DynamicCheck {
public:
    DynamicCheck(const File& file, const LoadedSegments& loads) : file_(file), loads_(loads) {}

    std::string Fault(const Phdr& dynamic)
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
    std::string ReadEntries(const Phdr& dynamic)
    {
        for (uint64_t at = 0; at + sizeof(Dyn) <= dynamic.p_filesz; at += sizeof(Dyn)) {
            Dyn entry{};
            if (!file_.ReadAt(dynamic.p_offset + at, &entry, sizeof entry))
                return Unreadable();
            if (entry.d_tag == DT_NULL)
                return {};
            entries_.push_back(entry);
        }
        return "no end entry within its " + to_string(dynamic.p_filesz) + " bytes";
    }

    bool Value(int64_t tag, uint64_t* value) const
    {
        for (const Dyn& entry : entries_)
            if (entry.d_tag == tag) {
                *value = entry.d_un.d_val;
                return true;
            }
        return false;
    }

    std::string TableFault() const
    {
        uint64_t address = 0;
        if (!Value(DT_STRTAB, &address) || !Value(DT_SYMTAB, &address) ||
            (!Value(DT_HASH, &address) && !Value(DT_GNU_HASH, &address)))
            return "it lacks the string, symbol or hash table that every module has";
        for (const EntrySize& entry : kEntrySizes) {
            uint64_t size = 0;
            if (Value(entry.tag, &size) && size != entry.size)
                return "entries of " + to_string(size) + " bytes (tag " + to_string(entry.tag) + "), not " +
                       to_string(entry.size);
        }
        uint64_t kind = 0;
        if (Value(DT_PLTREL, &kind) && kind != DT_RELA && kind != DT_REL)
            return "procedure linkage relocations of kind " + to_string(kind);
        for (const DynamicTable& table : kTables) {
            uint64_t length = 1;
            if (!Value(table.addressTag, &address))
                continue;
            if (table.sizeTag != DT_NULL)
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
        Value(DT_STRSZ, &strings);
        for (const Dyn& entry : entries_)
            for (int64_t tag : kNameTags)
                if (entry.d_tag == tag && entry.d_un.d_val >= strings)
                    return "a name (tag " + to_string(tag) + ") at " + to_string(entry.d_un.d_val) +
                           " lies outside its string table of " + to_string(strings) + " bytes";
        return {};
    }

    // Each relocation of the table at `addressTag`, of `sizeTag` bytes, writes an
    // address inside the loaded segments.
    template <typename Relocation>
    std::string RelocationTableFault(int64_t addressTag, int64_t sizeTag) const
    {
        uint64_t address = 0;
        uint64_t length = 0;
        if (!Value(addressTag, &address) || !Value(sizeTag, &length))
            return {};
        uint64_t offset = 0;
        if (!loads_.FileOffset(address, length, &offset))
            return "the relocations (tag " + to_string(addressTag) + ") are not in the file";
        for (uint64_t at = 0; at + sizeof(Relocation) <= length; at += sizeof(Relocation)) {
            Relocation relocation{};
            if (!file_.ReadAt(offset + at, &relocation, sizeof relocation))
                return Unreadable();
            if (!loads_.Hold(relocation.r_offset, sizeof(Address)))
                return "a relocation (tag " + to_string(addressTag) + ") writes at " + Hex(relocation.r_offset) +
                       ", outside the loaded segments";
        }
        return {};
    }

    std::string RelocationsFault() const
    {
        std::string fault = RelocationTableFault<Rela>(DT_RELA, DT_RELASZ);
        if (fault.empty())
            fault = RelocationTableFault<Rel>(DT_REL, DT_RELSZ);
        uint64_t kind = DT_RELA;
        Value(DT_PLTREL, &kind);
        if (fault.empty())
            fault = kind == DT_RELA ? RelocationTableFault<Rela>(DT_JMPREL, DT_PLTRELSZ)
                                    : RelocationTableFault<Rel>(DT_JMPREL, DT_PLTRELSZ);
        return fault;
    }

    const File& file_;
    const LoadedSegments& loads_;
    std::vector<Dyn> entries_;
};

} // namespace

std::string DynamicSectionFault(const File& file, const LoadedSegments& loads, const Phdr& dynamic)
{
    return DynamicCheck(file, loads).Fault(dynamic);
}

} // namespace kvhost::loader::elf
