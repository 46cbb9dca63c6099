/*
 * Copies bytes between vectors and memory manager handles, so each side keeps its own copy.
 */
#include "services/HandleContent.h"

#include <cstring>

#include "kvplatform/Memory.h"

namespace kvhost::services {

QBHandle NewHandleWith(const std::vector<uint8_t>& bytes)
{
    QBHandle handle = BMAllocateHandle(BMSize(bytes.size()), 0);
    if (handle == nullptr)
        return nullptr;
    // The data pointer of an empty vector may be null, which memcpy does not allow even for zero
    // bytes.
    if (!bytes.empty())
        std::memcpy(*handle, bytes.data(), bytes.size());
    return handle;
}

std::vector<uint8_t> HandleBytes(QBHandle handle)
{
    BMSize size = BMGetHandleSize(handle);
    if (size <= 0)
        return {};
    const auto* data = reinterpret_cast<const uint8_t*>(*handle);
    return std::vector<uint8_t>(data, data + size);
}

} // namespace kvhost::services
