// Library part files (.qbm): the host's reading of the format.
//
// A file is a 128-byte header, a section table of 16-byte entries, and the sections,
// each with a 16-byte header of its own. The header's two identity values are the
// part's identity; the 'ANCS' section lists its ancestors, the parent first; 'PARD'
// holds the parameters; the script sections hold their text after the section header.
// Sections the host does not interpret are kept byte for byte.
//
// The writer lays a file out in one canonical way: the section table right after the
// header, the sections after it in table order, without gaps. A file in that layout
// (every file the host writes) reads and writes back byte for byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kvhost {

using Identity = std::array<uint8_t, 16>;

// A part's unique ID: its two identity values.
struct UnID {
    Identity main{};
    Identity revision{};
    bool operator==(const UnID&) const = default;
};

// "{45237781-4C89-5F9A-C9F8-D642AEB5EA59}": bytes 0-3 as a little-endian 32-bit number,
// 4-5 and 6-7 as little-endian 16-bit numbers, 8-15 in order, upper-case hex.
std::string IdentityText(const Identity& id);
// The two identity texts joined by "-" (77 characters).
std::string UnIDText(const UnID& id);
// The same 77 characters written to `out`, without a zero byte.
void WriteUnIDText(const UnID& id, char* out);
// Accept upper- and lower-case hex; nothing before or after the text.
bool ParseIdentityText(const std::string& text, Identity* id);
bool ParseUnIDText(const std::string& text, UnID* id);
UnID NewUnID();  // fresh random identity values

constexpr size_t kUnIDTextLength = 77;

enum ParamType : uint32_t {
    kParamLength = 2,
    kParamText = 12,
    kParamFlag = 13,
};

// The longest parameter description: the host's parameter records, which carry a
// part's parameters to another (a container type's into a saved component), hold 255
// characters and a zero byte. A longer one is refused where a part is built or read,
// since a record would cut it.
constexpr size_t kMaxParamDescription = 255;

// One parameter of 'PARD'. Lengths, texts and flags are decoded into the fields; other
// kinds pass through unchanged: their 64-byte record in `raw` and their bytes in the
// text values area in `rawValue`.
struct PartParam {
    std::string name;                  // Windows-1252, at most 31 characters
    uint32_t typeCode = kParamLength;  // as stored, high bits included (0x8000000D)
    uint32_t word12 = 1;               // the record word at +12 (1 for lengths and flags)
    double length = 0;                 // kParamLength
    int32_t flag = 0;                  // kParamFlag
    std::string text;                  // kParamText, Windows-1252
    std::string description;           // Windows-1252, at most kMaxParamDescription characters
    // The record as read. For the decoded kinds only bytes 4 to 11 are written back;
    // everything else comes from the fields above.
    std::array<uint8_t, 64> raw{};
    std::vector<uint8_t> rawValue;     // other kinds: their bytes in the text values area
    uint32_t Kind() const { return typeCode & 0x7FFFFFFFu; }
    bool IsDecoded() const { return Kind() == kParamLength || Kind() == kParamText || Kind() == kParamFlag; }
};

// Bytes 16 to 111 of a 'PARD' section as the template has them. The parameter count
// (at section offset 54) and the offsets and lengths at 56, 60 and 64 are rewritten
// whenever a section is encoded.
constexpr std::array<uint8_t, 96> DefaultParamPrefix()
{
    std::array<uint8_t, 96> p{};
    p[0] = 'W';
    p[1] = 'W';
    p[2] = 19;   // section offset 18
    p[6] = 2;    // section offset 22
    p[24] = 0xFF;  // section offset 40
    p[25] = 0xFF;
    return p;
}

struct ParamSection {
    std::array<uint8_t, 96> prefix = DefaultParamPrefix();  // bytes 16 to 111 of the section
    uint32_t listWord = 19;  // second word of the parameter list header
    std::vector<PartParam> params;
};

constexpr size_t kMaxParams = 0xFFFF;  // the count at section offset 54 is 16 bits wide

// Default section versions: 1 for 'ANCS' and 'MCRS', 19 for 'PARD', 0 for the others.
uint16_t DefaultSectionVersion(uint32_t code);
constexpr uint32_t kDefaultSectionTail = 0x0012DC00;

struct PartSection {
    uint32_t code = 0;                     // a four-character code
    uint16_t version = 0;
    uint32_t tailWord = kDefaultSectionTail;  // header bytes 12-15
    uint32_t entryWord = 0;                // the last 4 bytes of its section table entry
    std::vector<uint8_t> content;          // the bytes after the 16-byte section header
};

struct LibPartFile {
    uint16_t formatVersion = 22;
    uint32_t fileType = 0x5142594D;     // 'QBYM'
    uint32_t creator = 0x51424B56;      // 'QBKV'
    uint32_t headerWord100 = 0x0F073529;
    // Header bytes 4-35, 60-67 and 104-127, one after the other: zero in the files the
    // host writes, kept as read.
    std::array<uint8_t, 64> headerReserved{};
    UnID unID;
    std::vector<PartSection> sections;  // in file order

    PartSection* Find(uint32_t code);   // the first section with that code
    const PartSection* Find(uint32_t code) const;
    // Replaces the first section with that code, or appends it.
    void Put(PartSection section);
    void Remove(uint32_t code);

    // From 'ANCS': each ancestor is two identity values, the parent first. Empty
    // without the section or when it is malformed (the reader refuses such files).
    std::vector<UnID> Ancestors() const;
    // Replaces 'ANCS' (a new one goes first); no ancestors removes it.
    void SetAncestors(const std::vector<UnID>& ancestors);
    std::optional<UnID> ParentUnID() const;   // the first ancestor
};

// 'ANCS' content: a 32-bit 1, the ancestor count, 24 zero bytes, two identity values
// per ancestor. False when the count does not fit the content; the first word and the
// 24 bytes are kept by whoever keeps the content, not checked.
bool DecodeAncestry(const std::vector<uint8_t>& content, std::vector<UnID>* ancestors);
std::vector<uint8_t> EncodeAncestry(const std::vector<UnID>& ancestors);

// Decodes the bytes of a whole file. False with a message "<fileName>: <fault>"
// (truncated, wrong byte-order mark, a section outside the file, counts that do not fit,
// ...). Never reads outside `bytes`. 'ANCS' and 'PARD' are checked too, so a file
// decoded here yields its ancestors and parameters.
bool DecodeLibPartFile(const std::vector<uint8_t>& bytes, const std::string& fileName,
                       LibPartFile* part, std::string* error);
std::vector<uint8_t> EncodeLibPartFile(const LibPartFile& part);

// The largest library part file the host reads, 256 MiB, far beyond any part a library
// holds, so that a stray huge file cannot take the host's memory.
constexpr uint64_t kLargestPartFile = uint64_t(256) << 20;

// Reads the library part file at `path` from the disk and decodes it as
// DecodeLibPartFile does. Its header is read first: a file that is no library part, or
// is larger than kLargestPartFile, is refused before the rest is read, and a file that
// does not fit the memory left is refused, with a message "<path>: <fault>" in each
// case. `unread`, when given, tells a file whose bytes could not be read at all (it
// cannot be opened or read, or does not fit the memory left) from one refused for what
// it holds.
bool ReadLibPartFile(const std::string& path, LibPartFile* part, std::string* error, bool* unread = nullptr);

// 'PARD' content (the bytes after the section header).
bool DecodeParamSection(const std::vector<uint8_t>& content, ParamSection* params, std::string* error);
// At most kMaxParams parameters, names of at most 31 characters (longer ones are cut).
std::vector<uint8_t> EncodeParamSection(const ParamSection& params);

} // namespace kvhost
