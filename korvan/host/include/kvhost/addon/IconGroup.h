// Icon group resources (GROUP_ICON) and .ico files.
//
// A group is a directory of the icon's pictures: a 6-byte header (0, type 1, count) and
// one 14-byte entry per picture naming the ICON resource that holds it. An .ico file has
// the same header, then 16-byte entries that give each picture's offset in the file
// instead of its resource number, then the pictures.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kvhost::addon {

struct IconGroupEntry {
    uint8_t width = 0;        // 0 means 256
    uint8_t height = 0;
    uint8_t colourCount = 0;  // 0 for 256 colours and more
    uint16_t planes = 0;
    uint16_t bitCount = 0;
    uint32_t bytes = 0;       // the picture's size as the group states it
    uint16_t iconNumber = 0;  // the ICON resource
};

// False with the reason when the directory is malformed or lists no picture.
bool ReadIconGroup(std::span<const uint8_t> group, std::vector<IconGroupEntry>* entries, std::string* error);

// An .ico file of `entries` with their pictures, one picture per entry in the same order.
// Each entry's size is taken from its picture.
std::vector<uint8_t> IcoFile(const std::vector<IconGroupEntry>& entries,
                             const std::vector<std::span<const uint8_t>>& pictures);

} // namespace kvhost::addon
