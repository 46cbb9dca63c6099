// What the checks of an add-on's ELF image share: the structures of this host's class,
// the file read at checked offsets, and the loaded segments as the loader will place
// them.
#pragma once

#include <elf.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kvhost::loader::elf {

#if UINTPTR_MAX > 0xFFFFFFFFu
using Ehdr = Elf64_Ehdr;
using Phdr = Elf64_Phdr;
using Shdr = Elf64_Shdr;
using Dyn = Elf64_Dyn;
using Sym = Elf64_Sym;
using Rela = Elf64_Rela;
using Rel = Elf64_Rel;
using Address = Elf64_Addr;
constexpr unsigned char kClass = ELFCLASS64;
constexpr const char* kBits = "64-bit";
#else
using Ehdr = Elf32_Ehdr;
using Phdr = Elf32_Phdr;
using Shdr = Elf32_Shdr;
using Dyn = Elf32_Dyn;
using Sym = Elf32_Sym;
using Rela = Elf32_Rela;
using Rel = Elf32_Rel;
using Address = Elf32_Addr;
constexpr unsigned char kClass = ELFCLASS32;
constexpr const char* kBits = "32-bit";
#endif

// An open file, closed on every way out.
class File {
public:
    explicit File(const std::string& path);
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    int Descriptor() const { return fd_; }
    // Exactly `length` bytes at `offset`, which the caller has checked to lie inside.
    bool ReadAt(uint64_t offset, void* out, size_t length) const;

private:
    int fd_;
};

// The loaded segments, in memory order (the check refuses any other).
class LoadedSegments {
public:
    void Add(const Phdr& segment) { segments_.push_back(segment); }
    bool Empty() const { return segments_.empty(); }
    const Phdr& Last() const { return segments_.back(); }

    // Whether [address, address + length) lies in the memory of one loaded segment.
    bool Hold(uint64_t address, uint64_t length) const;
    // The file offset of [address, address + length), when it lies in the part of one
    // loaded segment that the file fills.
    bool FileOffset(uint64_t address, uint64_t length, uint64_t* offset) const;

private:
    std::vector<Phdr> segments_;
};

std::string Hex(uint64_t value);  // "0x12BB0"
std::string Unreadable();         // "cannot read (<the system's reason>)"

// What is wrong with the dynamic section `dynamic` (a segment checked to lie in the
// file and in the loaded segments) and the tables it names; empty when they are sound.
std::string DynamicSectionFault(const File& file, const LoadedSegments& loads, const Phdr& dynamic);

} // namespace kvhost::loader::elf
