/*
 * Sizes, shifts and copies a raw byte block, leaving the memory work itself to virtual calls that
 * the heap version answers with the C library. SetSize decides whether to obtain, resize or free
 * the block, and CopyTo sizes its target through it. Each heap request first passes a process-wide
 * counter that can make it fail on purpose.
 */
#include "catalogue/Vektor.h"

#include <cstdlib>
#include <cstring>

// ---- Allokator ----------------------------------------------------------------------

bool Allokator::SetSize(uint32_t bytes)
{
    if (bytes == 0) {
        FreeBlock();
        size = 0;
        capacity = 0;
        return true;
    }
    const uint64_t step = increment == 0 ? 1 : increment;
    uint64_t newCapacity;
    // The step count rounds up when growing and down when shrinking. With a step of 8 and a
    // capacity of 16, 17 bytes take one step up, to 24; from 24, 9 bytes allow one step down, to
    // 16.
    if (bytes >= capacity)
        newCapacity = capacity + step * ((uint64_t(bytes) - capacity + step - 1) / step);
    else
        newCapacity = capacity - step * ((uint64_t(capacity) - bytes) / step);
    if (newCapacity > UINT32_MAX)
        return false;  // no block of that size can be described; as if memory were short
    if (newCapacity != capacity) {
        const bool obtained =
            capacity == 0 ? Allocate(uint32_t(newCapacity)) : Reallocate(uint32_t(newCapacity));
        if (!obtained)
            return false;
    }
    // Reached only once the block is in place, so a failed request leaves size and capacity as
    // they were.
    size = bytes;
    capacity = uint32_t(newCapacity);
    return true;
}

void Allokator::ShiftBytes(uint32_t to, uint32_t from, uint32_t bytes)
{
    Lock();
    if (data != nullptr)
        MoveBytes(data + to, data + from, bytes);
    Unlock();
}

bool Allokator::CopyTo(Allokator& target) const
{
    target.increment = increment == 0 ? 1 : increment;
    if (!target.SetSize(capacity))
        return false;
    bool result = true;
    Lock();
    if (data != nullptr) {
        target.Lock();
        if (target.data != nullptr)
            CopyBytes(target.data, data, size);
        else
            result = false;
        target.Unlock();
    }
    Unlock();
    return result;
}

// ---- StdAllokator -------------------------------------------------------------------

namespace {

struct FailureInjection {
    int64_t failAt = 0;  // 0: off
    bool andAfter = false;
    int64_t calls = 0;
};

FailureInjection gInjection;

// Counts one Allocate or Reallocate and tells whether it is to fail.
bool InjectedFailure()
{
    ++gInjection.calls;
    if (gInjection.failAt <= 0)
        return false;
    // After FailAt(3), calls 1 and 2 go through, 3 fails and 4 goes through again; with andAfter,
    // 4 fails too.
    return gInjection.calls == gInjection.failAt ||
           (gInjection.andAfter && gInjection.calls > gInjection.failAt);
}

} // namespace

void StdAllokator::FailAt(int64_t n, bool andAfter)
{
    gInjection = FailureInjection{n > 0 ? n : 0, andAfter, 0};
}

int64_t StdAllokator::AllocationCount()
{
    return gInjection.calls;
}

bool StdAllokator::Allocate(uint32_t bytes)
{
    if (InjectedFailure())
        return false;
    data = static_cast<char*>(std::malloc(bytes));
    return data != nullptr;
}

bool StdAllokator::Reallocate(uint32_t bytes)
{
    if (InjectedFailure())
        return false;
    // Kept in a local first: on failure realloc returns null but leaves the old block allocated,
    // and data must still point to it.
    void* moved = std::realloc(data, bytes);
    if (moved == nullptr)
        return false;
    data = static_cast<char*>(moved);
    return true;
}

void StdAllokator::FreeBlock()
{
    if (data == nullptr)
        return;
    std::free(data);
    data = nullptr;
    size = 0;
}

void StdAllokator::MoveBytes(void* to, const void* from, uint32_t bytes)
{
    std::memmove(to, from, bytes);
}

void StdAllokator::CopyBytes(void* to, const void* from, uint32_t bytes) const
{
    std::memcpy(to, from, bytes);
}
