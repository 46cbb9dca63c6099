// Little-endian access to byte buffers, for the part file reader and writer.
//
// Readers take the offset and the buffer size and never look past the end: callers
// check the range first, and a Get* outside it is a programming error that yields 0.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kvhost::part {

// The value of a hexadecimal digit, or -1.
inline int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

inline bool InRange(uint64_t offset, uint64_t length, uint64_t size)
{
    return offset <= size && length <= size - offset;
}

inline uint16_t GetU16(const uint8_t* data, size_t size, size_t at)
{
    if (!InRange(at, 2, size))
        return 0;
    return uint16_t(data[at] | (data[at + 1] << 8));
}

inline uint32_t GetU32(const uint8_t* data, size_t size, size_t at)
{
    if (!InRange(at, 4, size))
        return 0;
    return uint32_t(data[at]) | (uint32_t(data[at + 1]) << 8) | (uint32_t(data[at + 2]) << 16) |
           (uint32_t(data[at + 3]) << 24);
}

inline uint16_t GetU16(const std::vector<uint8_t>& b, size_t at) { return GetU16(b.data(), b.size(), at); }
inline uint32_t GetU32(const std::vector<uint8_t>& b, size_t at) { return GetU32(b.data(), b.size(), at); }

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

// "'PARD'" for printable codes, else "0x50415244".
std::string CodeText(uint32_t code);

} // namespace kvhost::part
