// The one way the add-on writes text into a fixed buffer: bounded, always ended by a
// zero byte, never past the buffer whatever the source.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kvplatform/Texts.h"

namespace mirelo {

// Copies at most N - 1 bytes of `src` into `dst` and ends it with a zero byte.
// Returns the number of bytes copied.
template <size_t N>
inline int32_t CopyText(char (&dst)[N], const char* src)
{
    static_assert(N > 0);
    return CHCopyBounded(src, dst, int32_t(N));
}

// The same for a buffer known by its start and size.
inline int32_t CopyText(char* dst, size_t dstSize, const char* src)
{
    return CHCopyBounded(src, dst, int32_t(dstSize));
}

// Appends `src` to the text in `dst`, keeping within N bytes and the zero byte.
template <size_t N>
inline void AppendText(char (&dst)[N], const char* src)
{
    size_t used = 0;
    while (used < N - 1 && dst[used] != '\0')
        ++used;
    CHCopyBounded(src, dst + used, int32_t(N - used));
}

// True when `src` fits a buffer of N bytes with its zero byte.
template <size_t N>
inline bool FitsText(const char (&)[N], const char* src)
{
    for (size_t i = 0; i < N; ++i)
        if (src[i] == '\0')
            return true;
    return false;
}

} // namespace mirelo
