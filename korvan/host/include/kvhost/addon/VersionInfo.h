// Version resources (VS_VERSIONINFO).
//
// The block is a tree of nodes, each a 16-bit length, a 16-bit value length, a 16-bit
// type (1: the value is UTF-16 text), a zero-ended UTF-16 key and the value, then its
// children, everything aligned to 4 bytes. The root "VS_VERSION_INFO" holds the fixed
// file info; its child "StringFileInfo" holds the string tables, keyed by language and
// code page as eight hex digits; "VarFileInfo" holds the list "Translation".
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace kvhost::addon {

struct FixedFileInfo {
    uint32_t fileVersionMS = 0, fileVersionLS = 0;
    uint32_t productVersionMS = 0, productVersionLS = 0;
    uint32_t flagsMask = 0, flags = 0;
    uint32_t os = 0, fileType = 0, fileSubtype = 0;
    uint32_t dateMS = 0, dateLS = 0;
};

struct VersionStringTable {
    std::string key;                                         // "040704E4"
    std::vector<std::pair<std::string, std::string>> texts;  // name, value; UTF-8, in block order
};

struct Translation {
    uint16_t language = 0;
    uint16_t codePage = 0;
};

struct VersionInfo {
    bool hasFixedInfo = false;
    FixedFileInfo fixed;
    std::vector<VersionStringTable> stringTables;
    std::vector<Translation> translations;
};

// False with the reason when the block is malformed: a node that does not fit its
// parent, a key without its end, a fixed file info without its signature.
bool ReadVersionInfo(std::span<const uint8_t> block, VersionInfo* info, std::string* error);

// "10.0.0.1055" of a version's two 32-bit halves.
std::string VersionNumberText(uint32_t mostSignificant, uint32_t leastSignificant);

// The block as readable text, UTF-8, one value per line.
std::string VersionInfoText(const VersionInfo& info);

} // namespace kvhost::addon
