// The ELF image of an add-on: a shared object of this host's class, byte order and
// machine, whose program headers, loaded segments, section headers and sections lie
// inside the file; whose loaded segments follow each other in memory; and whose other
// segments that the loader and the unwinder read (dynamic section, notes, read-only
// relocations, exception frame index, thread-local data) lie inside the loaded
// segments. The tables are read entry by entry, so a file that claims huge tables costs
// no memory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "loader/ImageCheck.h"
#include "loader/ImageCheck_elf.h"
#include "part/Bytes.h"

namespace kvhost::loader {
namespace elf {

#if defined(__x86_64__)
// Fixed by the build's target; a target without a branch here stops the build instead of accepting
// modules it cannot run.
constexpr uint16_t kMachine = EM_X86_64;
#elif defined(__i386__)
constexpr uint16_t kMachine = EM_386;
#elif defined(__aarch64__)
constexpr uint16_t kMachine = EM_AARCH64;
#else
#error "the machine this host loads modules for is not known"
#endif

using part::InRange;
using std::to_string;

// The constructor cannot report failure: it keeps -1, and ModuleImageFault() tests Descriptor()
// before the first read.
File::File(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}

File::~File()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool File::ReadAt(uint64_t offset, void* out, size_t length) const
{
    auto* bytes = static_cast<uint8_t*>(out);
    // Each pass advances buffer, offset and remaining length by the same n, so a partial read
    // continues where it stopped. When false is returned, `out` may be partly filled.
    while (length > 0) {
        const ssize_t n = ::pread(fd_, bytes, length, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        offset += uint64_t(n);
        length -= size_t(n);
    }
    return true;
}

// The range must fit one segment; one that runs across two adjacent segments is refused. With
// p_vaddr 0x1000 and p_memsz 0x500, address 0x1400 and length 0x100 just fit, and length 0x101
// does not.
bool LoadedSegments::Hold(uint64_t address, uint64_t length) const
{
    for (const Phdr& load : segments_)
        if (address >= load.p_vaddr && InRange(address - load.p_vaddr, length, load.p_memsz))
            return true;
    return false;
}

// Measures against p_filesz, not p_memsz as Hold() does, because the zero-filled tail has no bytes
// to read. A segment at file offset 0x2000 and address 0x3000 turns address 0x3010 into offset
// 0x2010. On false, `*offset` is left alone.
bool LoadedSegments::FileOffset(uint64_t address, uint64_t length, uint64_t* offset) const
{
    for (const Phdr& load : segments_)
        if (address >= load.p_vaddr && InRange(address - load.p_vaddr, length, load.p_filesz)) {
            *offset = load.p_offset + (address - load.p_vaddr);
            return true;
        }
    return false;
}

std::string Hex(uint64_t value)
{
    // Room for "0x", the 16 digits of a full 64-bit value and the ending zero, 19 characters in
    // all.
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

std::string Unreadable()
{
    return std::string("cannot read (") + std::strerror(errno != 0 ? errno : EIO) + ")";
}

namespace {

std::string Where(uint64_t offset, uint64_t length)
{
    return "(offset " + to_string(offset) + ", " + to_string(length) + " bytes)";
}

// Fault() reads the header, then SegmentFault() collects the loaded segments in loads_ and
// measures the other segments against them, handing the dynamic one to DynamicSectionFault().
// Sections come last. An object serves one call of Fault(): a second would compare the segments
// with those already in loads_.
class ImageCheck {
public:
    ImageCheck(const File& file, uint64_t size) : file_(file), size_(size) {}

    std::string Fault()
    {
        if (size_ < SELFMAG || !file_.ReadAt(0, &header_, SELFMAG) || std::memcmp(header_.e_ident, ELFMAG, SELFMAG) != 0)
            return "not a loadable module: it does not begin with the ELF mark \"\\x7F" "ELF\"";
        if (size_ < sizeof header_)
            return "truncated: " + to_string(size_) + " bytes, the ELF header alone takes " +
                   to_string(sizeof header_);
        if (!file_.ReadAt(0, &header_, sizeof header_))
            return Unreadable();
        // e_ident lies at the same place in both classes, so it can be read through this host's
        // structure before the class is known; the table offsets further on cannot.
        if (header_.e_ident[EI_CLASS] != kClass)
            return std::string("an ELF module of another class; this host loads ") + kBits + " modules";
        if (header_.e_ident[EI_DATA] != ELFDATA2LSB)
            return "an ELF module of another byte order; this host loads little-endian modules";
        if (header_.e_type != ET_DYN)
            return "not a shared object (ELF type " + to_string(header_.e_type) + ")";
        if (header_.e_machine != kMachine)
            return "built for machine " + to_string(header_.e_machine) + ", this host loads modules for machine " +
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
        if (header_.e_phnum == 0)
            return "no program headers: nothing to load";
        if (header_.e_phentsize != sizeof(Phdr))
            return "program header entries of " + to_string(header_.e_phentsize) + " bytes, not " +
                   to_string(sizeof(Phdr));
        const uint64_t tableLength = uint64_t(header_.e_phnum) * sizeof(Phdr);
        if (!InRange(header_.e_phoff, tableLength, size_))
            return Outside("the program header table", header_.e_phoff, tableLength);
        // Set aside with their table index, since they may stand before the loaded segments that
        // must hold them. The index keeps the messages naming the place in the table.
        std::vector<std::pair<uint16_t, Phdr>> others;
        for (uint16_t i = 0; i < header_.e_phnum; ++i) {
            Phdr segment{};
            if (!file_.ReadAt(header_.e_phoff + uint64_t(i) * sizeof(Phdr), &segment, sizeof segment))
                return Unreadable();
            if (segment.p_type != PT_LOAD) {
                others.emplace_back(i, segment);
                continue;
            }
            // Checked before it is added, so that Last() is still the segment before it.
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
    std::string LoadFault(uint16_t i, const Phdr& segment) const
    {
        const std::string what = "segment " + to_string(i);
        if (segment.p_filesz > segment.p_memsz)
            return what + " holds " + to_string(segment.p_filesz) + " bytes of the file but takes only " +
                   to_string(segment.p_memsz) + " in memory";
        if (!InRange(segment.p_offset, segment.p_filesz, size_))
            return Outside(what, segment.p_offset, segment.p_filesz);
        // Subtracting avoids a sum that could wrap. It also keeps the end computed from Last()
        // below from wrapping, as each segment in loads_ has passed here.
        if (segment.p_memsz > UINTPTR_MAX - segment.p_vaddr)
            return what + " ends past the address space";
        // Segments may touch: after one at 0x1000 with 0x500 bytes, 0x1500 is accepted and 0x14FF
        // refused. The table must therefore list them by rising address, and comparing with the
        // last one is enough.
        if (!loads_.Empty() && segment.p_vaddr < loads_.Last().p_vaddr + loads_.Last().p_memsz)
            return what + " at address " + Hex(segment.p_vaddr) +
                   " overlaps or precedes the loaded segment before it";
        return {};
    }

    // The segments besides the loaded ones that the loader or the unwinder reads lie in
    // the file and in the memory of a loaded segment.
    std::string UsedSegmentFault(uint16_t i, const Phdr& segment) const
    {
        // These are read for their contents, so their bytes must be in the file. PT_GNU_RELRO only
        // marks memory to be made read-only after relocation, so just its memory range counts.
        // Other types pass unexamined.
        const bool fromFile = segment.p_type == PT_DYNAMIC || segment.p_type == PT_NOTE ||
                              segment.p_type == PT_GNU_EH_FRAME || segment.p_type == PT_TLS;
        if (!fromFile && segment.p_type != PT_GNU_RELRO)
            return {};
        const std::string what = "segment " + to_string(i);
        if (fromFile && !InRange(segment.p_offset, segment.p_filesz, size_))
            return Outside(what, segment.p_offset, segment.p_filesz);
        // For thread-local data, p_memsz also counts zeroed variables that each thread gets in its
        // own block and that need no room in a loaded segment; only the initial bytes must lie
        // there.
        const uint64_t length = fromFile ? segment.p_filesz : segment.p_memsz;
        if (!loads_.Hold(segment.p_vaddr, length))
            return what + " (address " + Hex(segment.p_vaddr) + ", " + to_string(length) +
                   " bytes) lies outside the loaded segments";
        // Must follow both range checks, which DynamicSectionFault() takes as done.
        return segment.p_type == PT_DYNAMIC ? DynamicSectionFault(file_, loads_, segment) : std::string();
    }

    std::string SectionFault() const
    {
        if (header_.e_shoff == 0)
            return {};  // no section headers: the loader needs none
        if (header_.e_shentsize != sizeof(Shdr))
            return "section header entries of " + to_string(header_.e_shentsize) + " bytes, not " +
                   to_string(sizeof(Shdr));
        // The first entry is proven to be inside before it is read, as the table's length may
        // depend on it.
        if (!InRange(header_.e_shoff, sizeof(Shdr), size_))
            return Outside("the section header table", header_.e_shoff, sizeof(Shdr));
        Shdr first{};
        if (!file_.ReadAt(header_.e_shoff, &first, sizeof first))
            return Unreadable();
        // A count too large for the header is kept in the first entry.
        const uint64_t count = header_.e_shnum != 0 ? header_.e_shnum : uint64_t(first.sh_size);
        const uint64_t tableLength = count * sizeof(Shdr);
        if (!InRange(header_.e_shoff, tableLength, size_))
            return Outside("the section header table", header_.e_shoff, tableLength);
        // Starts past the reserved entry 0; a count of 0 or 1 leaves nothing to check.
        for (uint64_t i = 1; i < count; ++i) {
            Shdr section{};
            if (!file_.ReadAt(header_.e_shoff + i * sizeof(Shdr), &section, sizeof section))
                return Unreadable();
            // sh_size of a SHT_NOBITS section measures memory, not file bytes.
            if (section.sh_type != SHT_NOBITS && !InRange(section.sh_offset, section.sh_size, size_))
                return Outside("section " + to_string(i), section.sh_offset, section.sh_size);
        }
        return {};
    }

    const File& file_;
    uint64_t size_;
    Ehdr header_{};
    // Filled in table order by SegmentFault(), which needs it complete before UsedSegmentFault()
    // runs.
    LoadedSegments loads_;
};

} // namespace
} // namespace elf

std::string ModuleImageFault(const std::string& path)
{
    const elf::File file(path);
    struct stat status {};
    // The order matters: a failed open skips fstat and keeps its own errno for the message.
    if (file.Descriptor() < 0 || ::fstat(file.Descriptor(), &status) != 0)
        return std::strerror(errno);
    if (!S_ISREG(status.st_mode))
        return "not a regular file";
    // A read cut short by the end of the file sets no errno; starting from zero lets Unreadable()
    // fall back to EIO.
    errno = 0;
    return elf::ImageCheck(file, uint64_t(status.st_size)).Fault();
}

} // namespace kvhost::loader
