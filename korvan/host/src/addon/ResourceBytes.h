// Checked little-endian reads of resource data, for the add-on resource readers.
#pragma once

#include <cstdint>
#include <span>

#include "part/Bytes.h"

namespace kvhost::addon {

using ByteSpan = std::span<const uint8_t>;

using part::InRange;

// 0 outside the data; callers check the range first.
inline uint16_t U16(ByteSpan data, size_t at) { return part::GetU16(data.data(), data.size(), at); }
inline uint32_t U32(ByteSpan data, size_t at) { return part::GetU32(data.data(), data.size(), at); }

} // namespace kvhost::addon
