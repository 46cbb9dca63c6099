// Counts the heap by standing in for the C library's allocation functions and handing
// every call on to glibc's own (__libc_malloc and its kin).
#include "HeapCounter.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" {
// Declared by hand under glibc's internal names. Calling plain malloc from the replacements below
// would call themselves without end.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);
void __libc_free(void* block);
}

namespace {

// Both counters are constant-initialized, so allocations made before any constructor runs are
// already counted.
std::atomic<int64_t> gInUse{0};
std::atomic<int64_t> gPeak{0};

void Gained(void* block)
{
    if (block == nullptr)
        return;
    // The usable size is counted, not the requested one, because free receives only the pointer
    // and must subtract the same figure.
    const int64_t size = int64_t(malloc_usable_size(block));
    const int64_t now = gInUse.fetch_add(size) + size;
    int64_t peak = gPeak.load();
    // A failed exchange reloads the peak, so the loop ends once this thread has stored its total
    // or another has stored one at least as high.
    while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
    }
}

void Lost(void* block)
{
    if (block != nullptr)
        gInUse.fetch_sub(int64_t(malloc_usable_size(block)));
}

} // namespace

namespace mirelo::bench::heap {

int64_t InUse() { return gInUse.load(); }
int64_t Peak() { return gPeak.load(); }
void ResetPeak() { gPeak.store(gInUse.load()); }

} // namespace mirelo::bench::heap

extern "C" {

void* malloc(size_t size)
{
    void* block = __libc_malloc(size);
    Gained(block);
    return block;
}

void* calloc(size_t count, size_t size)
{
    void* block = __libc_calloc(count, size);
    Gained(block);
    return block;
}

void* realloc(void* block, size_t size)
{
    // Measured first, because a successful realloc may already have released the old block.
    const int64_t before = block != nullptr ? int64_t(malloc_usable_size(block)) : 0;
    void* moved = __libc_realloc(block, size);
    if (moved == nullptr && size != 0)
        return nullptr;  // the old block stays as it was
    // Subtracting first keeps the old and new sizes from being counted together in the peak:
    // growing from 24 to 40 usable bytes adds 16. With size 0 and a null result only the
    // subtraction takes effect.
    gInUse.fetch_sub(before);
    Gained(moved);
    return moved;
}

void free(void* block)
{
    // The size must be read while the block still exists.
    Lost(block);
    __libc_free(block);
}

void* memalign(size_t alignment, size_t size)
{
    void* block = __libc_memalign(alignment, size);
    Gained(block);
    return block;
}

void* aligned_alloc(size_t alignment, size_t size)
{
    // The replacement memalign does the counting; counting here too would add the block twice.
    return memalign(alignment, size);
}

void* valloc(size_t size)
{
    void* block = __libc_valloc(size);
    Gained(block);
    return block;
}

void* pvalloc(size_t size)
{
    void* block = __libc_pvalloc(size);
    Gained(block);
    return block;
}

int posix_memalign(void** result, size_t alignment, size_t size)
{
    // A power of two shares no bit with its predecessor: 16 & 15 is 0, but 24 & 23 is 16, so 24 is
    // refused. Errors are returned as codes and leave the result pointer untouched.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* block = memalign(alignment, size);
    if (block == nullptr && size != 0)
        return ENOMEM;
    *result = block;
    return 0;
}

} // extern "C"
