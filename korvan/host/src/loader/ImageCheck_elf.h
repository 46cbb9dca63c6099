// What the checks of an add-on's ELF image (ImageCheck_elf.cpp, ImageCheckDynamic_elf.cpp)
// share: the structures of this host's class, the file read at checked offsets, and the
// loaded segments as the loader will place them.
#pragma once

#include <elf.h>
#include <link.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kvhost::loader::elf {

// The structures of this host's own class, as the system's loader reads them.
using Ehdr = ElfW(Ehdr);
using Phdr = ElfW(Phdr);
using Shdr = ElfW(Shdr);
using Dyn = ElfW(Dyn);
using Sym = ElfW(Sym);
using Rela = ElfW(Rela);
using Rel = ElfW(Rel);
using Address = ElfW(Addr);
constexpr unsigned char kClass = __ELF_NATIVE_CLASS == 64 ? ELFCLASS64 : ELFCLASS32;
constexpr const char* kBits = __ELF_NATIVE_CLASS == 64 ? "64-bit" : "32-bit";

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
