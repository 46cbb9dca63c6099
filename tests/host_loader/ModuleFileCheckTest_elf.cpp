// The damaged ELF module files of the add-on that the loader refuses (DamagedModule.h),
// and what an ELF module's check must let through.
#include <gtest/gtest.h>
#include <link.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "DamagedModule.h"
#include "kvhost/loader/AddOnLoader.h"
#include "kvplatform/Resources.h"
#include "TemporaryFolder.h"

namespace {

using kvhost::LoadedAddOn;
using namespace loadertest;

// Finds places in the raw bytes of an ELF module by walking its own headers, so that each damage
// changes a chosen field whatever the build's layout. Segment starts from the ELF header,
// DynamicEntry from the dynamic segment, and both return pointers into the byte vector, which hold
// only until it is resized. The cases run through the test of DamagedModule, which reads the
// module afresh, applies one damage, writes the result and expects the loader to refuse it with
// the given fault. The last test opens an undamaged copy instead.
ElfW(Ehdr) HeaderOf(const Bytes& bytes)
{
    ElfW(Ehdr) header{};
    std::memcpy(&header, bytes.data(), sizeof header);
    return header;
}

// The program header of the module's `nth` segment of `type` (from 1).
ElfW(Phdr)* Segment(Bytes& bytes, uint32_t type, int nth = 1)
{
    // Taken from the bytes as they are now, so the program header table must still be intact when
    // a damage looks up a segment.
    const ElfW(Ehdr) header = HeaderOf(bytes);
    for (int i = 0; i < header.e_phnum; ++i) {
        auto* segment = reinterpret_cast<ElfW(Phdr)*>(bytes.data() + header.e_phoff + i * sizeof(ElfW(Phdr)));
        if (segment->p_type == type && --nth == 0)
            return segment;
    }
    // Ends the case with a failure rather than letting a damage write through a null pointer.
    throw std::runtime_error("the module has no such segment");
}

// The second one has a loaded segment before it, which the overlap case needs. The fault messages
// count from 0 and so call it segment 1.
ElfW(Phdr)* SecondLoadSegment(Bytes& bytes)
{
    return Segment(bytes, PT_LOAD, 2);
}

// The module's dynamic section entry of `tag`; DT_NULL gives the end entry.
ElfW(Dyn)* DynamicEntry(Bytes& bytes, int64_t tag)
{
    const ElfW(Phdr)* dynamic = Segment(bytes, PT_DYNAMIC);
    // Uses the offset in the file, not the address, because the bytes are the file's contents and
    // not a mapped module.
    auto* entry = reinterpret_cast<ElfW(Dyn)*>(bytes.data() + dynamic->p_offset);
    // The wanted tag is compared before DT_NULL, so a search for DT_NULL returns the end entry
    // instead of throwing. The loop has no other bound and needs a section that still has its end
    // entry.
    for (; entry->d_tag != tag; ++entry)
        if (entry->d_tag == DT_NULL)
            throw std::runtime_error("the module has no such dynamic entry");
    return entry;
}

// The entries of the dynamic section from its end entry on say they go on.
void DropTheEndEntry(Bytes& bytes)
{
    const ElfW(Phdr)* dynamic = Segment(bytes, PT_DYNAMIC);
    // The end comes from the segment's file size, since a linker may leave several spare DT_NULL
    // entries. Changing just the first would let the next one end the section.
    auto* end = reinterpret_cast<ElfW(Dyn)*>(bytes.data() + dynamic->p_offset + dynamic->p_filesz);
    for (ElfW(Dyn)* entry = DynamicEntry(bytes, DT_NULL); entry < end; ++entry)
        entry->d_tag = DT_DEBUG;
}

// The first procedure linkage relocation writes far outside the module.
void MisplaceARelocation(Bytes& bytes)
{
    // DT_JMPREL gives an address, which serves as an index into the file only while the table lies
    // in the first loaded segment; the assertion below leaves the bytes unchanged if it lies
    // beyond that segment.
    const ElfW(Addr) table = DynamicEntry(bytes, DT_JMPREL)->d_un.d_ptr;
    const ElfW(Phdr)* first = Segment(bytes, PT_LOAD);  // holds the relocations, file offset = address
    ASSERT_LT(table, first->p_filesz);
    // Both relocation forms, with and without an addend, begin with r_offset, so the write fits
    // either.
    auto* offset = reinterpret_cast<ElfW(Addr)*>(bytes.data() + table);  // r_offset comes first
    *offset = ElfW(Addr)(0x40000000);
}

// The cut at 40 bytes is shorter than the ELF header of either class, 52 or 64 bytes. CutTo
// resizes, so it shortens the file only because the test first requires more than 100000 bytes.
// Numbers in the messages are the ELF constants: machine 40 is EM_ARM, tag 1 DT_NEEDED, tag 5
// DT_STRTAB and tag 23 DT_JMPREL; 16777215 is 0xFFFFFF. An entry is taken away by retagging it
// DT_DEBUG, as DT_NULL would end the section there.
INSTANTIATE_TEST_SUITE_P(
    Loader, DamagedModule,
    ::testing::Values(
        Damage{"Empty", CutTo(0), "not a loadable module"},
        Damage{"CutInTheHeader", CutTo(40), "truncated: 40 bytes, the ELF header alone takes"},
        // Where a cut falls depends on the build; each is refused as truncated.
        Damage{"CutAt1000", CutTo(1000), "lies outside the file of 1000 bytes"},
        Damage{"CutAt5000", CutTo(5000), "lies outside the file of 5000 bytes"},
        Damage{"CutAt20000", CutTo(20000), "lies outside the file of 20000 bytes"},
        Damage{"CutAt100000", CutTo(100000), "lies outside the file of 100000 bytes"},
        Damage{"LastByteCut", [](Bytes& b) { b.pop_back(); }, "the section header table"},
        Damage{"OtherClass", [](Bytes& b) { b[EI_CLASS] = b[EI_CLASS] == ELFCLASS64 ? ELFCLASS32 : ELFCLASS64; },
               "an ELF module of another class"},
        Damage{"BigEndian", [](Bytes& b) { b[EI_DATA] = ELFDATA2MSB; }, "another byte order"},
        Damage{"NotSharedObject", [](Bytes& b) { b[offsetof(ElfW(Ehdr), e_type)] = ET_EXEC; },
               "not a shared object"},
        Damage{"OtherMachine", [](Bytes& b) { b[offsetof(ElfW(Ehdr), e_machine)] = char(EM_ARM); },
               "built for machine 40"},
        Damage{"SegmentPastTheEnd",
               [](Bytes& b) { SecondLoadSegment(b)->p_offset = ElfW(Off)(b.size()); }, "segment 1 (offset"},
        Damage{"SegmentLargerInFileThanInMemory",
               [](Bytes& b) { ++SecondLoadSegment(b)->p_filesz; SecondLoadSegment(b)->p_memsz = 0; },
               "takes only 0 in memory"},
        Damage{"SectionPastTheEnd",
               [](Bytes& b) {
                   // Skips entry 0, which ELF reserves, to reach the first real section.
                   const ElfW(Ehdr) header = HeaderOf(b);
                   auto* section = reinterpret_cast<ElfW(Shdr)*>(b.data() + header.e_shoff + sizeof(ElfW(Shdr)));
                   // A size equal to the whole file runs past its end from any offset above 0.
                   section->sh_size = ElfW(Xword)(b.size());
               },
               "section 1 (offset"},
        // A section count kept in the first entry, so large that the table's length
        // wraps around (on a 64-bit host).
        Damage{"SectionCountPastTheFile",
               [](Bytes& b) {
                   auto* header = reinterpret_cast<ElfW(Ehdr)*>(b.data());
                   // A count of 0 in the header tells the reader to take the real count from
                   // sh_size of section 0.
                   header->e_shnum = 0;
                   auto* first = reinterpret_cast<ElfW(Shdr)*>(b.data() + header->e_shoff);
                   using Size = decltype(first->sh_size);
                   // With 64-byte entries this is 2^58 + 1, and times 64 gives 2^64 + 64, which
                   // wraps to 64: a plain product would look like a table of one entry that fits.
                   first->sh_size = std::numeric_limits<Size>::max() / Size(sizeof(ElfW(Shdr))) + 2;
               },
               "the section header table (offset"},
        Damage{"LoadSegmentsOutOfOrder", [](Bytes& b) { SecondLoadSegment(b)->p_vaddr = 0; },
               "segment 1 at address 0x0 overlaps or precedes the loaded segment before it"},
        Damage{"DynamicSectionOutsideTheLoadedSegments",
               [](Bytes& b) { Segment(b, PT_DYNAMIC)->p_vaddr = ElfW(Addr)(0x40000000); },
               "(address 0x40000000, "},
        Damage{"ReadOnlyRelocationsOverTheLoadedSegments",
               [](Bytes& b) { Segment(b, PT_GNU_RELRO)->p_memsz = ElfW(Word)(0x40000000); },
               "bytes) lies outside the loaded segments"},
        Damage{"DynamicSectionWithoutItsEnd", DropTheEndEntry, "the dynamic section: no end entry within its"},
        Damage{"StringTableOutsideTheLoadedSegments",
               [](Bytes& b) { DynamicEntry(b, DT_STRTAB)->d_un.d_ptr = ElfW(Addr)(0x40000000); },
               "the dynamic section: a table (tag 5, address 0x40000000,"},
        Damage{"NoSymbolTable", [](Bytes& b) { DynamicEntry(b, DT_SYMTAB)->d_tag = DT_DEBUG; },
               "the dynamic section: it lacks the string, symbol or hash table"},
        Damage{"OtherSymbolSize", [](Bytes& b) { ++DynamicEntry(b, DT_SYMENT)->d_un.d_val; },
               "the dynamic section: entries of"},
        Damage{"NeededNameOutsideTheStrings",
               [](Bytes& b) { DynamicEntry(b, DT_NEEDED)->d_un.d_val = 0xFFFFFF; },
               "the dynamic section: a name (tag 1) at 16777215 lies outside its string table"},
        Damage{"RelocationOutsideTheLoadedSegments", MisplaceARelocation,
               "the dynamic section: a relocation (tag 23) writes at 0x40000000, outside the loaded segments"}),
    DamageName);

TEST(Loader, AnAddOnAtAPathOfMoreThan260CharactersFindsItsResources)
{
    // The module path of the add-on holds 260 bytes; its resources are registered
    // under the whole path, which the host looks them up by.
    std::string folder = kvtest::NewTemporaryFolder("loader_long_path-");
    // Adds 40 characters a round in separate folders, because file systems commonly limit a single
    // name to 255 bytes.
    while (folder.size() < 300)
        folder += "/Ein-langer-Ordnername-fuer-Bibliotheken";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/Mirelo.kvx";
    std::filesystem::copy_file(kModuleFile, path, std::filesystem::copy_options::overwrite_existing);
    ASSERT_GE(path.size(), 300u);

    std::string error;
    auto addOn = LoadedAddOn::Open(path, &error);
    ASSERT_NE(addOn, nullptr) << error;
    EXPECT_EQ(RSFindModule(addOn->Path().c_str()), addOn->ResourceModule());
    std::vector<kvhost::EmbeddedFile> files;
    EXPECT_TRUE(addOn->EmbeddedFiles(&files, &error)) << error;
    // Success alone would also fit an empty list; the one file shows that the resources were
    // really found.
    EXPECT_EQ(files.size(), 1u);
}

} // namespace
