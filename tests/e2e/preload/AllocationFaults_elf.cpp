// Loaded into `korvan` with LD_PRELOAD by the fault sweep: with
// KORVAN_TEST_FAIL_ADDON_ALLOCATION=K it fails the K-th call of malloc, calloc, realloc
// or operator new that an add-on module (a .kvx file) makes, counted from the module's
// own start-up on, and at the end writes to the error output how many it counted:
//
//     test: add-on allocations: N (the K-th fails)
//
// as the Windows host does under the same variable (korvan/host/src/system/AllocationFaults.h).
// A call is the add-on's when it returns into the module's mapping.
#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

using MallocFn = void* (*)(size_t);
using CallocFn = void* (*)(size_t, size_t);
using ReallocFn = void* (*)(void*, size_t);

MallocFn gMalloc = nullptr;
CallocFn gCalloc = nullptr;
ReallocFn gRealloc = nullptr;
long long gFailAt = 0;
long long gCount = 0;
bool gReady = false;

// dlsym may ask calloc for memory before the real one is known.
alignas(16) char gEarly[4096];
size_t gEarlyUsed = 0;

void* Early(size_t size)
{
    size = (size + 15) & ~size_t(15);
    if (gEarlyUsed + size > sizeof gEarly)
        return nullptr;
    void* block = gEarly + gEarlyUsed;
    gEarlyUsed += size;
    return block;
}

bool IsEarly(const void* block)
{
    return block >= gEarly && block < gEarly + sizeof gEarly;
}

void Resolve()
{
    static bool resolving = false;
    if (gCalloc != nullptr || resolving)
        return;
    resolving = true;
    gMalloc = reinterpret_cast<MallocFn>(dlsym(RTLD_NEXT, "malloc"));
    gRealloc = reinterpret_cast<ReallocFn>(dlsym(RTLD_NEXT, "realloc"));
    gCalloc = reinterpret_cast<CallocFn>(dlsym(RTLD_NEXT, "calloc"));
    resolving = false;
}

bool FromAddOn(const void* caller)
{
    if (!gReady)
        return false;
    Dl_info info;
    if (dladdr(caller, &info) == 0 || info.dli_fname == nullptr)
        return false;
    const size_t length = std::strlen(info.dli_fname);
    return length > 4 && std::strcmp(info.dli_fname + length - 4, ".kvx") == 0;
}

bool Fails(const void* caller)
{
    if (!FromAddOn(caller))
        return false;
    if (++gCount != gFailAt)
        return false;
    errno = ENOMEM;
    return true;
}

void Report()
{
    std::fprintf(stderr, "test: add-on allocations: %lld (the %lld-th fails)\n", gCount, gFailAt);
}

__attribute__((constructor)) void Arm()
{
    Resolve();
    const char* failAt = std::getenv("KORVAN_TEST_FAIL_ADDON_ALLOCATION");
    if (failAt == nullptr)
        return;
    gFailAt = std::atoll(failAt);
    std::atexit(&Report);
    gReady = true;
}

void* Allocate(size_t size, const void* caller)
{
    if (Fails(caller))
        return nullptr;
    Resolve();
    return gMalloc != nullptr ? gMalloc(size) : Early(size);
}

} // namespace

extern "C" {

void* malloc(size_t size)
{
    return Allocate(size, __builtin_return_address(0));
}

void* calloc(size_t count, size_t size)
{
    if (Fails(__builtin_return_address(0)))
        return nullptr;
    Resolve();
    if (gCalloc == nullptr) {
        void* block = size != 0 && count > size_t(-1) / size ? nullptr : Early(count * size);
        return block;  // the early block is zero already
    }
    return gCalloc(count, size);
}

void* realloc(void* block, size_t size)
{
    if (Fails(__builtin_return_address(0)))
        return nullptr;
    Resolve();
    if (IsEarly(block)) {
        void* moved = gMalloc(size);
        const size_t held = size_t(gEarly + sizeof gEarly - static_cast<char*>(block));
        if (moved != nullptr)
            std::memcpy(moved, block, size < held ? size : held);
        return moved;
    }
    return gRealloc(block, size);
}

void free(void* block)
{
    static auto realFree = reinterpret_cast<void (*)(void*)>(dlsym(RTLD_NEXT, "free"));
    if (!IsEarly(block))
        realFree(block);
}

} // extern "C"

void* operator new(size_t size)
{
    void* block = Allocate(size, __builtin_return_address(0));
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void* operator new[](size_t size)
{
    void* block = Allocate(size, __builtin_return_address(0));
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size, __builtin_return_address(0));
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size, __builtin_return_address(0));
}
