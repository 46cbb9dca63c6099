// Offsets within 'PARD' content (the bytes after the section header).
#pragma once

#include <cstddef>

namespace kvhost::part {

constexpr size_t kPrefixSize = 96;
constexpr size_t kCount16At = 38;           // section offset 54
constexpr size_t kDescOffsetAt = 40;        // section offset 56, counted from the list header
constexpr size_t kDescLengthAt = 44;        // section offset 60
constexpr size_t kValuesSectionAt = 48;     // section offset 64: where the text values begin, from the section start
constexpr size_t kListHeaderAt = 96;        // section offset 112; value and description offsets count from here
constexpr size_t kListHeaderSize = 16;
constexpr size_t kRecordsAt = kListHeaderAt + kListHeaderSize;
constexpr size_t kRecordSize = 64;

// Within a record.
constexpr size_t kRecTypeAt = 0;
constexpr size_t kRecWord12At = 12;
constexpr size_t kRecValueAt = 16;
constexpr size_t kRecNameAt = 24;
constexpr size_t kRecNameSize = 32;
constexpr size_t kRecTextOffsetAt = 56;
constexpr size_t kRecTextLengthAt = 60;

constexpr size_t kTextAlign = 8;           // each text value is padded to a multiple of 8
constexpr size_t kDescriptionAlign = 128;  // the description texts together, to a multiple of 128

} // namespace kvhost::part
