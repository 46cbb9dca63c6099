// Library part files (.qbm): the host's reading of the format.
//
// A file is a 128-byte header, a section table of 16-byte entries, and the sections,
// each with a 16-byte header of its own. The header's two identity values are the
// part's identity; the 'ANCS' section lists its ancestors, the parent first; 'PARD'
// holds the parameters; the script sections hold their text after the section header.
// Sections the host does not interpret are kept byte for byte.
#pragma once

#include <array>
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
bool ParseIdentityText(const std::string& text, Identity* id);
bool ParseUnIDText(const std::string& text, UnID* id);
UnID NewUnID();  // fresh random identity values

enum ParamType : uint32_t {
    kParamLength = 2,
    kParamText = 12,
    kParamFlag = 13,
};

// One parameter of 'PARD'. Kinds other than length, text and flag keep their record
// bytes in `raw` and pass through unchanged.
struct PartParam {
    std::string name;            // Windows-1252, at most 31 characters
    uint32_t typeCode = kParamLength;  // as stored, high bits included (0x8000000D)
    uint32_t word12 = 1;         // the record word at +12 (1 for lengths and flags)
    double length = 0;           // kParamLength
    int32_t flag = 0;            // kParamFlag
    std::string text;            // kParamText, Windows-1252
    std::string description;     // Windows-1252
    std::array<uint8_t, 64> raw{};  // the record as read, for other kinds
    uint32_t Kind() const { return typeCode & 0x7FFFFFFFu; }
};

struct ParamSection {
    std::array<uint8_t, 96> prefix{};  // bytes 16 to 111 of the section as read (count and offsets rewritten)
    uint32_t listWord = 19;            // second word of the parameter list header
    std::vector<PartParam> params;
};

struct PartSection {
    uint32_t code = 0;             // a four-character code
    uint16_t version = 0;
    uint32_t tailWord = 0x0012DC00;  // header bytes 12-15
    std::vector<uint8_t> content;  // the bytes after the 16-byte section header
};

struct LibPartFile {
    uint16_t formatVersion = 22;
    uint32_t fileType = 0x5142594D;     // 'QBYM'
    uint32_t creator = 0x51424B56;      // 'QBKV'
    uint32_t headerWord100 = 0x0F073529;
    UnID unID;
    std::vector<PartSection> sections;  // in file order

    PartSection* Find(uint32_t code);
    const PartSection* Find(uint32_t code) const;
    // Replaces the section with that code, or appends it.
    void Put(PartSection section);
    void Remove(uint32_t code);

    // From 'ANCS': each ancestor is two identity values, the parent first. Empty
    // without the section.
    std::vector<UnID> Ancestors() const;
    void SetAncestors(const std::vector<UnID>& ancestors);
    std::optional<UnID> ParentUnID() const;   // the first ancestor
};

// Reads a whole file. False with a message naming `fileName` and the fault (truncated,
// wrong byte-order mark, a section outside the file, counts that do not fit).
bool ReadLibPartFile(const std::vector<uint8_t>& bytes, const std::string& fileName,
                     LibPartFile* part, std::string* error);
std::vector<uint8_t> WriteLibPartFile(const LibPartFile& part);

bool DecodeParamSection(const std::vector<uint8_t>& content, ParamSection* params, std::string* error);
std::vector<uint8_t> EncodeParamSection(const ParamSection& params);

// Writes to a temporary file beside `path` and renames it into place.
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error);

} // namespace kvhost
