// Decoding a library part file, and reading one from the disk. Every offset and count
// comes from outside, so each one is checked against the file before it is used.
#include <algorithm>
#include <new>

#include "kvhost/bytes/ByteReader.h"
#include "kvhost/part/LibPartFile.h"
#include "kvhost/system/FileSystem.h"
#include "part/Bytes.h"
#include "part/PartFileLayout.h"

namespace kvhost {

namespace {

using namespace part;
using bytes::InRange;
using bytes::U16At;
using bytes::U32At;
using std::to_string;

struct Placed {
    uint64_t offset;
    uint64_t length;
    int section;  // index into the sections; -1 for the header and the section table
};

bool IsByteOrderMark(const std::vector<uint8_t>& bytes, size_t at)
{
    return bytes[at] == 'W' && bytes[at + 1] == 'W';
}

// Checks the sections that the host interprets; an empty text when they are sound.
std::string CheckInterpretedSection(const PartSection& section)
{
    if (section.code == kvsdk::kSectAncestry) {
        std::vector<UnID> ancestors;
        if (!DecodeAncestry(section.content, &ancestors))
            return "section 'ANCS': the ancestor count does not fit its " +
                   to_string(section.content.size() + kSectionHeaderSize) + " bytes";
    }
    if (section.code == kvsdk::kSectParameters) {
        ParamSection params;
        std::string fault;
        if (!DecodeParamSection(section.content, &params, &fault))
            return "section 'PARD': " + fault;
    }
    return {};
}

std::string Where(uint64_t offset, uint64_t length)
{
    return "(offset " + to_string(offset) + ", " + to_string(length) + " bytes)";
}

// What is wrong with the header of a file of `size` bytes that begins with `header`
// (its first kHeaderSize bytes, or all of a shorter file); empty when it is sound.
std::string HeaderFault(const std::vector<uint8_t>& header, uint64_t size)
{
    if (size < kHeaderSize)
        return "truncated: " + to_string(size) + " bytes, the header alone takes " + to_string(kHeaderSize);
    if (!IsByteOrderMark(header, 0))
        return "wrong byte-order mark: the file does not begin with \"WW\"";
    if (U32At(header, kTableCodeAt) != kTableCode)
        return "the header does not locate a section table ('HEAD' missing)";
    return {};
}

} // namespace

bool DecodeLibPartFile(const std::vector<uint8_t>& bytes, const std::string& fileName, LibPartFile* part,
                       std::string* error)
{
    auto fail = [&](const std::string& fault) {
        *error = fileName + ": " + fault;
        return false;
    };
    const uint64_t size = bytes.size();
    const std::string ofFile = " the file of " + to_string(size) + " bytes";
    const std::string headerFault = HeaderFault(bytes, size);
    if (!headerFault.empty())
        return fail(headerFault);

    const uint64_t count = U32At(bytes, kSectionCountAt);
    const uint64_t tableOffset = U32At(bytes, kTableOffsetAt);
    const uint64_t tableLength = U32At(bytes, kTableLengthAt);
    if (tableLength != count * kTableEntrySize)
        return fail("the section count " + to_string(count) + " does not fit the section table of " +
                    to_string(tableLength) + " bytes");
    if (!InRange(tableOffset, tableLength, size))
        return fail("truncated: the section table " + Where(tableOffset, tableLength) + " lies outside" + ofFile);
    if (tableOffset < kHeaderSize)
        return fail("the section table " + Where(tableOffset, tableLength) + " overlaps the header");

    LibPartFile read;
    read.formatVersion = U16At(bytes, kFormatVersionAt);
    read.fileType = U32At(bytes, kFileTypeAt);
    read.creator = U32At(bytes, kCreatorAt);
    read.headerWord100 = U32At(bytes, kHeaderWord100At);
    size_t kept = 0;
    for (const ReservedRange& range : kReservedRanges)
        for (size_t i = 0; i < range.length; ++i)
            read.headerReserved[kept++] = bytes[range.at + i];
    std::copy_n(bytes.begin() + kMainIdentityAt, 16, read.unID.main.begin());
    std::copy_n(bytes.begin() + kRevisionIdentityAt, 16, read.unID.revision.begin());

    std::vector<Placed> placed{{0, kHeaderSize, -1}, {tableOffset, tableLength, -1}};
    for (uint64_t i = 0; i < count; ++i) {
        const size_t entry = size_t(tableOffset + i * kTableEntrySize);
        PartSection section;
        section.code = U32At(bytes, entry);
        const uint64_t offset = U32At(bytes, entry + 4);
        const uint64_t length = U32At(bytes, entry + 8);
        section.entryWord = U32At(bytes, entry + 12);
        const std::string name = "section " + CodeText(section.code);
        if (length < kSectionHeaderSize)
            return fail(name + " is shorter (" + to_string(length) + " bytes) than its " +
                        to_string(kSectionHeaderSize) + "-byte header");
        if (!InRange(offset, length, size))
            return fail(name + " " + Where(offset, length) + " lies outside" + ofFile);
        const size_t at = size_t(offset);
        if (U32At(bytes, at) != section.code)
            return fail("the section at offset " + to_string(offset) + " is " + CodeText(U32At(bytes, at)) +
                        ", the section table says " + CodeText(section.code));
        if (!IsByteOrderMark(bytes, at + 4))
            return fail(name + ": wrong byte-order mark in its header");
        if (U32At(bytes, at + 8) != length)
            return fail(name + ": its header gives " + to_string(U32At(bytes, at + 8)) +
                        " bytes, the section table " + to_string(length));
        section.version = U16At(bytes, at + 6);
        section.tailWord = U32At(bytes, at + 12);
        section.content.assign(bytes.begin() + at + kSectionHeaderSize, bytes.begin() + at + length);
        placed.push_back({offset, length, int(i)});
        read.sections.push_back(std::move(section));
    }

    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.offset < b.offset; });
    for (size_t i = 1; i < placed.size(); ++i) {
        const Placed& earlier = placed[i - 1];
        const Placed& later = placed[i];
        if (later.offset >= earlier.offset + earlier.length)
            continue;
        const Placed& section = later.section >= 0 ? later : earlier;
        const Placed& other = later.section >= 0 ? earlier : later;
        return fail("section " + CodeText(read.sections[section.section].code) + " " +
                    Where(section.offset, section.length) + " overlaps " +
                    (other.section >= 0 ? "section " + CodeText(read.sections[other.section].code)
                                        : std::string("the header or the section table")));
    }

    for (const PartSection& section : read.sections) {
        const std::string fault = CheckInterpretedSection(section);
        if (!fault.empty())
            return fail(fault);
    }
    *part = std::move(read);
    return true;
}

bool ReadLibPartFile(const std::string& path, LibPartFile* part, std::string* error, bool* unread)
{
    auto fail = [&](const std::string& fault) {
        *error = path + ": " + fault;
        return false;
    };
    // A file that cannot be read, with the system's refusal in `error`.
    auto unreadFile = [&] {
        if (unread)
            *unread = true;
        return false;
    };
    auto failUnread = [&](const std::string& fault) {
        unreadFile();
        return fail(fault);
    };
    // The header alone tells a file that is no library part; it is judged first, so
    // that such a file, or one larger than any part, costs no memory. A file cut or
    // grown meanwhile is read as it is now, within the largest a part may take.
    std::vector<uint8_t> bytes;
    uint64_t size = 0;
    std::string judged;
    const auto readOn = [&](const std::vector<uint8_t>& header, uint64_t whole) -> uint64_t {
        judged = HeaderFault(header, whole);
        if (judged.empty() && whole > kLargestPartFile)
            judged = to_string(whole) + " bytes, more than the " + to_string(kLargestPartFile) +
                     " bytes a library part file may take";
        return judged.empty() ? kLargestPartFile : 0;
    };
    // Short memory refuses this file; it does not end the load of the others.
    try {
        if (!ReadFileStart(path, kHeaderSize, &bytes, &size, error, readOn))
            return unreadFile();
        if (!judged.empty())
            return fail(judged);
        return DecodeLibPartFile(bytes, path, part, error);
    } catch (const std::bad_alloc&) {
        return failUnread("not enough memory to read its " + to_string(size) + " bytes");
    }
}

} // namespace kvhost
