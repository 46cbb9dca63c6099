// Little-endian reads of bytes that come from outside: part files, add-on modules and
// their resources. Every read is checked against the end of the bytes, so a damaged
// length or offset yields a failed read, never a read past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kvhost::bytes {

using ByteSpan = std::span<const uint8_t>;

// Whether `length` bytes at `offset` lie inside `size` bytes (no sum that can wrap).
constexpr bool InRange(uint64_t offset, uint64_t length, uint64_t size)
{
    return offset <= size && length <= size - offset;
}

// A cursor over `bytes`. Each read takes its value at the cursor and moves past it. A
// read that does not fit reads nothing, yields 0 and fails the reader: every read after
// it fails too, so a run of reads is checked once, at its end, with Ok().
class ByteReader {
public:
    explicit ByteReader(ByteSpan bytes, uint64_t at = 0) : bytes_(bytes), at_(at) {}
    ByteReader(const void* data, size_t size, uint64_t at = 0)
        : ByteReader(ByteSpan(static_cast<const uint8_t*>(data), size), at)
    {
    }

    uint8_t U8() { return uint8_t(Read(1)); }
    uint16_t U16() { return uint16_t(Read(2)); }
    uint32_t U32() { return uint32_t(Read(4)); }
    uint64_t U64() { return Read(8); }

    // Moves the cursor `length` bytes on; fails the reader when that passes the end.
    ByteReader& Skip(uint64_t length)
    {
        if (ok_ && InRange(at_, length, bytes_.size()))
            at_ += length;
        else
            ok_ = false;
        return *this;
    }

    bool Ok() const { return ok_; }
    uint64_t Offset() const { return at_; }

private:
    uint64_t Read(size_t width)
    {
        if (!ok_ || !InRange(at_, width, bytes_.size())) {
            ok_ = false;
            return 0;
        }
        uint64_t value = 0;
        for (size_t i = 0; i < width; ++i)
            value |= uint64_t(bytes_[size_t(at_) + i]) << (8 * i);
        at_ += width;
        return value;
    }

    ByteSpan bytes_;
    uint64_t at_;
    bool ok_ = true;
};

// The value at `at`, for formats whose fields lie at fixed offsets; 0 when it does not
// lie inside `bytes` (callers that must tell check the range first).
inline uint16_t U16At(ByteSpan bytes, uint64_t at) { return ByteReader(bytes, at).U16(); }
inline uint32_t U32At(ByteSpan bytes, uint64_t at) { return ByteReader(bytes, at).U32(); }
inline uint64_t U64At(ByteSpan bytes, uint64_t at) { return ByteReader(bytes, at).U64(); }

} // namespace kvhost::bytes
