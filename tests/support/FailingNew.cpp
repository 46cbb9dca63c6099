// Replaces the program's global allocation functions; they allocate with malloc and
// free, and refuse while a CStandardAllocationsFail is alive.
#include "FailingNew.h"

#include <cstdlib>
#include <new>

namespace {
bool gFailing = false;
int64_t gGranted = 0;
std::size_t gFrom = 0;
bool gRefused = false;
} // namespace

CStandardAllocationsFail::CStandardAllocationsFail(int64_t granted, std::size_t from)
{
    gGranted = granted;
    gFrom = from;
    gFailing = true;
    // Cleared only here, not in the destructor, so Refused() still answers after the object is
    // gone.
    gRefused = false;
}

CStandardAllocationsFail::~CStandardAllocationsFail()
{
    gFailing = false;
}

bool CStandardAllocationsFail::Refused()
{
    return gRefused;
}

void* operator new(std::size_t size)
{
    // Smaller requests do not use up the grant, because the size is tested first. With granted 2
    // and from 100, two requests of 100 bytes or more pass and the third throws.
    if (gFailing && size >= gFrom && gGranted-- <= 0) {
        gRefused = true;
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would look like a failure, so one byte is asked for.
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    // Arrays pass through the same count.
    return ::operator new(size);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}
