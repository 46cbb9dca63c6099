// The PE image of an add-on: a DLL for this host's machine (PE32 for 32-bit x86, PE32+
// for the 64-bit test build) whose headers, section table and sections lie inside the
// file. The system's loader refuses most damaged files by
// itself; this names the fault the way the ELF check does, before the file is mapped.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kvhost/system/FileSystem.h"
#include "loader/ImageCheck.h"

namespace kvhost::loader {
namespace {

using std::to_string;

#if defined(__x86_64__)
using NtHeaders = IMAGE_NT_HEADERS64;
constexpr WORD kMachine = IMAGE_FILE_MACHINE_AMD64;
constexpr WORD kOptionalHeaderMagic = IMAGE_NT_OPTIONAL_HDR64_MAGIC;
constexpr const char* kHostKind = "a 64-bit x86 program";
constexpr const char* kImageKind = "PE32+";
#elif defined(__i386__)
using NtHeaders = IMAGE_NT_HEADERS32;
constexpr WORD kMachine = IMAGE_FILE_MACHINE_I386;
constexpr WORD kOptionalHeaderMagic = IMAGE_NT_OPTIONAL_HDR32_MAGIC;
constexpr const char* kHostKind = "a 32-bit x86 program";
constexpr const char* kImageKind = "PE32";
#else
#error "the machine this host loads modules for is not known"
#endif

// Copies the structure out, since a file offset need not suit the alignment of T. Nothing is
// checked here: the caller must have shown with Inside() that all of T lies in `bytes`.
template <typename T>
T At(const std::vector<uint8_t>& bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

bool Inside(uint64_t offset, uint64_t length, size_t size)
{
    // Subtracting after the first test avoids a sum that could overflow. Offset 100 and length 60
    // in 150 bytes fail, as only 50 remain; an empty range at the very end passes.
    return offset <= size && length <= size - offset;
}

} // namespace

std::string ModuleImageFault(const std::string& path)
{
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(path, &bytes, &error))
        return error;
    const size_t size = bytes.size();
    if (size < 2 || bytes[0] != 'M' || bytes[1] != 'Z')
        return "not a loadable module: it does not begin with the PE mark \"MZ\"";
    if (size < sizeof(IMAGE_DOS_HEADER))
        return "truncated: " + to_string(size) + " bytes, the DOS header alone takes " +
               to_string(sizeof(IMAGE_DOS_HEADER));
    const auto dos = At<IMAGE_DOS_HEADER>(bytes, 0);
    const uint64_t headers = uint64_t(uint32_t(dos.e_lfanew));
    if (!Inside(headers, sizeof(NtHeaders), size))
        return "truncated or damaged: the PE headers (offset " + to_string(headers) + ") lie outside the file of " +
               to_string(size) + " bytes";
    const auto nt = At<NtHeaders>(bytes, size_t(headers));
    if (nt.Signature != IMAGE_NT_SIGNATURE)
        return "not a loadable module: no PE signature";
    if (nt.FileHeader.Machine != kMachine)
        return "built for machine " + to_string(nt.FileHeader.Machine) + ", this host is " + kHostKind;
    if ((nt.FileHeader.Characteristics & IMAGE_FILE_DLL) == 0)
        return "not a DLL";
    if (nt.OptionalHeader.Magic != kOptionalHeaderMagic)
        return std::string("not a ") + kImageKind + " module (optional header magic " +
               to_string(nt.OptionalHeader.Magic) + ")";
    const uint64_t table = headers + offsetof(NtHeaders, OptionalHeader) + nt.FileHeader.SizeOfOptionalHeader;
    const uint64_t tableSize = uint64_t(nt.FileHeader.NumberOfSections) * sizeof(IMAGE_SECTION_HEADER);
    if (!Inside(table, tableSize, size))
        return "truncated or damaged: the section table (offset " + to_string(table) + ", " + to_string(tableSize) +
               " bytes) lies outside the file of " + to_string(size) + " bytes";
    for (unsigned i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
        const auto section = At<IMAGE_SECTION_HEADER>(bytes, size_t(table + i * sizeof(IMAGE_SECTION_HEADER)));
        if (section.SizeOfRawData != 0 && !Inside(section.PointerToRawData, section.SizeOfRawData, size))
            return "truncated or damaged: section " + to_string(i) + " (offset " + to_string(section.PointerToRawData) + ", " +
                   to_string(section.SizeOfRawData) + " bytes) lies outside the file of " + to_string(size) + " bytes";
    }
    return std::string();
}

} // namespace kvhost::loader
