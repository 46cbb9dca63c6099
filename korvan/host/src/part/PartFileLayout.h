// Offsets of the library part file header and of a section header.
#pragma once

#include <cstddef>
#include <cstdint>

#include "korvan/sdk/FourCC.h"

namespace kvhost::part {

constexpr size_t kHeaderSize = 128;
constexpr size_t kFormatVersionAt = 2;
constexpr size_t kSectionCountAt = 36;
constexpr size_t kFileTypeAt = 40;
constexpr size_t kCreatorAt = 44;
constexpr size_t kTableCodeAt = 48;
constexpr size_t kTableOffsetAt = 52;
constexpr size_t kTableLengthAt = 56;
constexpr size_t kMainIdentityAt = 68;
constexpr size_t kRevisionIdentityAt = 84;
constexpr size_t kHeaderWord100At = 100;
constexpr uint32_t kTableCode = kvsdk::FourCC("HEAD");

// The header bytes without a meaning of their own, in the order LibPartFile keeps them.
struct ReservedRange {
    size_t at;
    size_t length;
};
constexpr ReservedRange kReservedRanges[] = {{4, 32}, {60, 8}, {104, 24}};

constexpr size_t kTableEntrySize = 16;
constexpr size_t kSectionHeaderSize = 16;

} // namespace kvhost::part
