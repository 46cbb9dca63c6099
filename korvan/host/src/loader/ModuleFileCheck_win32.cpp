// The PE module file of an add-on: a DLL for this host's machine (PE32 for 32-bit x86,
// PE32+ for the 64-bit test build) whose headers, section table and sections lie inside
// the file. The system's loader refuses most damaged files by itself; this names the
// fault the way the ELF check does, before the file is mapped. The layout is the
// format's own, written out here, and every field is read through the checked reader.
#include <cstdint>
#include <string>

#include "loader/ModuleFileCheck.h"

namespace kvhost::loader {
namespace {

using bytes::InRange;
using bytes::U16At;
using bytes::U32At;
using std::to_string;

#if defined(__x86_64__)
constexpr uint16_t kMachine = 0x8664;
constexpr uint16_t kOptionalHeaderMagic = 0x20B;
constexpr uint64_t kNtHeadersSize = 264;  // signature, file header, PE32+ optional header
constexpr const char* kHostKind = "a 64-bit x86 program";
constexpr const char* kModuleKind = "PE32+";
#elif defined(__i386__)
constexpr uint16_t kMachine = 0x14C;
constexpr uint16_t kOptionalHeaderMagic = 0x10B;
constexpr uint64_t kNtHeadersSize = 248;  // signature, file header, PE32 optional header
constexpr const char* kHostKind = "a 32-bit x86 program";
constexpr const char* kModuleKind = "PE32";
#else
#error "the machine this host loads modules for is not known"
#endif

// The DOS header, with the offset of the PE headers.
constexpr uint64_t kDosHeaderSize = 64;
constexpr uint64_t kPeHeadersOffsetAt = 60;
// The PE headers: the signature "PE\0\0", the file header, the optional header.
constexpr uint32_t kPeSignature = 0x00004550;
constexpr uint64_t kMachineAt = 4;
constexpr uint64_t kSectionCountAt = 6;
constexpr uint64_t kOptionalHeaderSizeAt = 20;
constexpr uint64_t kCharacteristicsAt = 22;
constexpr uint64_t kOptionalHeaderAt = 24;
constexpr uint16_t kDllFlag = 0x2000;
// A section table entry, with where its bytes lie in the file.
constexpr uint64_t kSectionEntrySize = 40;
constexpr uint64_t kRawSizeAt = 16;
constexpr uint64_t kRawOffsetAt = 20;

} // namespace

std::string ModuleBytesFault(bytes::ByteSpan file)
{
    const uint64_t size = file.size();
    if (size < 2 || file[0] != 'M' || file[1] != 'Z')
        return "not a loadable module: it does not begin with the PE mark \"MZ\"";
    if (size < kDosHeaderSize)
        return "truncated: " + to_string(size) + " bytes, the DOS header alone takes " + to_string(kDosHeaderSize);
    const uint64_t headers = U32At(file, kPeHeadersOffsetAt);
    if (!InRange(headers, kNtHeadersSize, size))
        return "truncated or damaged: the PE headers (offset " + to_string(headers) + ") lie outside the file of " +
               to_string(size) + " bytes";
    if (U32At(file, headers) != kPeSignature)
        return "not a loadable module: no PE signature";
    const uint16_t machine = U16At(file, headers + kMachineAt);
    if (machine != kMachine)
        return "built for machine " + to_string(machine) + ", this host is " + kHostKind;
    if ((U16At(file, headers + kCharacteristicsAt) & kDllFlag) == 0)
        return "not a DLL";
    const uint16_t magic = U16At(file, headers + kOptionalHeaderAt);
    if (magic != kOptionalHeaderMagic)
        return std::string("not a ") + kModuleKind + " module (optional header magic " + to_string(magic) + ")";
    const uint64_t table = headers + kOptionalHeaderAt + U16At(file, headers + kOptionalHeaderSizeAt);
    const uint16_t sections = U16At(file, headers + kSectionCountAt);
    const uint64_t tableSize = uint64_t(sections) * kSectionEntrySize;
    if (!InRange(table, tableSize, size))
        return "truncated or damaged: the section table (offset " + to_string(table) + ", " + to_string(tableSize) +
               " bytes) lies outside the file of " + to_string(size) + " bytes";
    for (unsigned i = 0; i < sections; ++i) {
        const uint64_t entry = table + i * kSectionEntrySize;
        const uint32_t rawSize = U32At(file, entry + kRawSizeAt);
        const uint32_t rawOffset = U32At(file, entry + kRawOffsetAt);
        if (rawSize != 0 && !InRange(rawOffset, rawSize, size))
            return "truncated or damaged: section " + to_string(i) + " (offset " + to_string(rawOffset) + ", " +
                   to_string(rawSize) + " bytes) lies outside the file of " + to_string(size) + " bytes";
    }
    return std::string();
}

} // namespace kvhost::loader
