// The ELF image of an add-on: a shared object of this host's class, byte order and
// machine, whose program headers, loaded segments, dynamic section, section headers and
// sections all lie inside the file. The tables are read entry by entry, so a file that
// claims huge tables costs no memory.
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "loader/ModuleImageCheck.h"
#include "part/Bytes.h"

namespace kvhost::loader {
namespace {

#if UINTPTR_MAX > 0xFFFFFFFFu
using Ehdr = Elf64_Ehdr;
using Phdr = Elf64_Phdr;
using Shdr = Elf64_Shdr;
// The class value, the width named in messages and the structure types above change together, so a
// refusal describes what this build really reads.
constexpr unsigned char kClass = ELFCLASS64;
constexpr const char* kBits = "64-bit";
#else
using Ehdr = Elf32_Ehdr;
using Phdr = Elf32_Phdr;
using Shdr = Elf32_Shdr;
constexpr unsigned char kClass = ELFCLASS32;
constexpr const char* kBits = "32-bit";
#endif

#if defined(__x86_64__)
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

// An open file, closed on every way out.
class File {
public:
    // A failed open leaves -1 here, which the owner must test through Descriptor() before reading.
    // O_CLOEXEC keeps the descriptor out of programs started by exec.
    explicit File(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~File()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor twice.
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    int Descriptor() const { return fd_; }

    // Exactly `length` bytes at `offset`, which the caller has checked to lie inside.
    bool ReadAt(uint64_t offset, void* out, size_t length) const
    {
        auto* bytes = static_cast<uint8_t*>(out);
        // pread may deliver fewer bytes than asked for: if 40 of 64 arrive, the loop asks for the
        // other 24 at offset + 40. An interrupted call is simply repeated.
        while (length > 0) {
            const ssize_t n = ::pread(fd_, bytes, length, off_t(offset));
            if (n < 0 && errno == EINTR)
                continue;
            // Zero means the end of the file, for instance when it shrank after its size was
            // taken; errno then stays as it was.
            if (n <= 0)
                return false;
            bytes += n;
            offset += uint64_t(n);
            length -= size_t(n);
        }
        return true;
    }

private:
    int fd_;
};

std::string Where(uint64_t offset, uint64_t length)
{
    return "(offset " + to_string(offset) + ", " + to_string(length) + " bytes)";
}

// Fault() fills header_ and settles class, byte order and machine before SegmentFault() and
// SectionFault() use its table offsets and counts. The first fault found ends the check, and an
// empty string means none was found.
class ImageCheck {
public:
    ImageCheck(const File& file, uint64_t size) : file_(file), size_(size) {}

    std::string Fault()
    {
        // Only the four mark bytes are read at first, so a short text file is called no module,
        // while a 20-byte file that starts with the mark is called truncated.
        if (size_ < SELFMAG || !file_.ReadAt(0, &header_, SELFMAG) || std::memcmp(header_.e_ident, ELFMAG, SELFMAG) != 0)
            return "not a loadable module: it does not begin with the ELF mark \"\\x7F" "ELF\"";
        if (size_ < sizeof header_)
            return "truncated: " + to_string(size_) + " bytes, the ELF header alone takes " +
                   to_string(sizeof header_);
        if (!file_.ReadAt(0, &header_, sizeof header_))
            return Unreadable();
        if (header_.e_ident[EI_CLASS] != kClass)
            return std::string("an ELF module of another class; this host loads ") + kBits + " modules";
        // The byte order must be settled before any wider field is used: a big-endian ET_DYN (3)
        // would read here as 768.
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
    // A read that meets the end of the file sets no errno; EIO then stands in, so that the message
    // does not say "Success".
    std::string Unreadable() const { return std::string("cannot read (") + std::strerror(errno ? errno : EIO) + ")"; }

    std::string Outside(const std::string& what, uint64_t offset, uint64_t length) const
    {
        return "truncated or damaged: " + what + " " + Where(offset, length) + " lies outside the file of " +
               to_string(size_) + " bytes";
    }

    std::string SegmentFault() const
    {
        if (header_.e_phnum == 0)
            return "no program headers: nothing to load";
        if (header_.e_phentsize != sizeof(Phdr))
            return "program header entries of " + to_string(header_.e_phentsize) + " bytes, not " +
                   to_string(sizeof(Phdr));
        // The count has 16 bits, so the product stays small: at most 65535 * 56 = 3669960 bytes
        // with 64-bit entries.
        const uint64_t tableLength = uint64_t(header_.e_phnum) * sizeof(Phdr);
        if (!InRange(header_.e_phoff, tableLength, size_))
            return Outside("the program header table", header_.e_phoff, tableLength);
        for (uint16_t i = 0; i < header_.e_phnum; ++i) {
            Phdr segment{};
            if (!file_.ReadAt(header_.e_phoff + uint64_t(i) * sizeof(Phdr), &segment, sizeof segment))
                return Unreadable();
            // The ranges of other segment types are not examined here.
            if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC)
                continue;
            const std::string what = "segment " + to_string(i);
            // Memory beyond the file's bytes is zero-filled, so p_memsz may be larger but not
            // smaller: 0x200 bytes of the file in 0x1000 of memory leave 0xE00 zeros.
            if (segment.p_filesz > segment.p_memsz)
                return what + " holds " + to_string(segment.p_filesz) + " bytes of the file but takes only " +
                       to_string(segment.p_memsz) + " in memory";
            if (!InRange(segment.p_offset, segment.p_filesz, size_))
                return Outside(what, segment.p_offset, segment.p_filesz);
        }
        return {};
    }

    std::string SectionFault() const
    {
        if (header_.e_shoff == 0)
            return {};  // no section headers: the loader needs none
        if (header_.e_shentsize != sizeof(Shdr))
            return "section header entries of " + to_string(header_.e_shentsize) + " bytes, not " +
                   to_string(sizeof(Shdr));
        // Room for one entry is checked first, because entry 0 may have to supply the count that
        // gives the length of the whole table.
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
        // Entry 0 describes no section, and its sh_size may be the section count instead of a
        // length.
        for (uint64_t i = 1; i < count; ++i) {
            Shdr section{};
            if (!file_.ReadAt(header_.e_shoff + i * sizeof(Shdr), &section, sizeof section))
                return Unreadable();
            // A SHT_NOBITS section such as .bss has a size in memory but no bytes in the file, so
            // its size may rightly exceed the file's.
            if (section.sh_type != SHT_NOBITS && !InRange(section.sh_offset, section.sh_size, size_))
                return Outside("section " + to_string(i), section.sh_offset, section.sh_size);
        }
        return {};
    }

    // Held by reference: the File must outlive this object.
    const File& file_;
    uint64_t size_;
    Ehdr header_{};
};

} // namespace

std::string ModuleImageFault(const std::string& path)
{
    const File file(path);
    struct stat status {};
    // When the open failed, fstat is skipped, so errno still holds the reason of the open.
    if (file.Descriptor() < 0 || ::fstat(file.Descriptor(), &status) != 0)
        return std::strerror(errno);
    // A directory can be opened for reading too, but st_size is the length of readable content
    // only for a regular file, and the range checks rest on it.
    if (!S_ISREG(status.st_mode))
        return "not a regular file";
    // Clears what earlier calls left, so that Unreadable() does not report an old error after a
    // read that ends early.
    errno = 0;
    return ImageCheck(file, uint64_t(status.st_size)).Fault();
}

} // namespace kvhost::loader
