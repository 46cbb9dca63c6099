// Bytes in and out of memory manager handles.
#pragma once

#include <cstdint>
#include <vector>

#include "kvplatform/Handle.h"

namespace kvhost::services {

// A new handle holding `bytes`, or null when memory is short.
QBHandle NewHandleWith(const std::vector<uint8_t>& bytes);
// The whole content of `handle`.
std::vector<uint8_t> HandleBytes(QBHandle handle);

} // namespace kvhost::services
