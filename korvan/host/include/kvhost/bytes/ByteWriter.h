// Little-endian writes into a buffer being built: a part file, a resource written out
// as a file of its own. Put* writes over bytes the buffer already has (and throws
// std::out_of_range past its end); Append* adds to its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvhost::bytes {

inline void PutU16(std::vector<uint8_t>& b, size_t at, uint16_t v)
{
    b.at(at) = uint8_t(v);
    b.at(at + 1) = uint8_t(v >> 8);
}

inline void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.at(at + i) = uint8_t(v >> (8 * i));
}

inline void PutU64(std::vector<uint8_t>& b, size_t at, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        b.at(at + i) = uint8_t(v >> (8 * i));
}

inline void AppendU16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

inline void AppendU32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

inline void AppendBytes(std::vector<uint8_t>& b, const void* data, size_t n)
{
    const auto* p = static_cast<const uint8_t*>(data);
    b.insert(b.end(), p, p + n);
}

} // namespace kvhost::bytes
