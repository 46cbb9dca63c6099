// Pointer blocks and relocatable handles on the C heap.
//
// A handle is the address of its master pointer, the first member of a small record
// that also holds the size. Growing a handle always moves its data to a fresh block, so
// code that keeps `*h` across a resize reads freed memory and the sanitizer says so.
// Blocks that are not zero-filled start with a fill pattern, so code that relies on
// zeros it did not ask for fails visibly.
#include <cstdlib>
#include <cstring>

#include "kvplatform/Memory.h"
#include "memory/Accounting.h"

namespace kvplatform::memory {
namespace {

constexpr unsigned char kFreshFill = 0xA5;

struct HandleRecord {
    char* data;  // the master pointer: QBHandle points here
    BMSize size;
};

HandleRecord* RecordOf(QBHandle handle) { return reinterpret_cast<HandleRecord*>(handle); }

bool WantsZeros(int32_t flags) { return (flags & kBMZeroFill) != 0; }

void FillFresh(void* start, size_t bytes, int32_t flags)
{
    std::memset(start, WantsZeros(flags) ? 0 : kFreshFill, bytes);
}

// Counts the attempt and allocates `size` bytes (at least one); null when refused.
char* AllocateBytes(BMSize size)
{
    if (!AllocationAllowed() || size < 0) {
        NoteAllocationFailed();
        return nullptr;
    }
    char* data = static_cast<char*>(std::malloc(size > 0 ? size_t(size) : 1));
    if (data == nullptr)
        NoteAllocationFailed();
    return data;
}

int16_t GetError() { return CurrentError(); }

void* AllocatePtr(BMSize size, int32_t flags, int32_t)
{
    char* data = AllocateBytes(size);
    if (data == nullptr)
        return nullptr;
    FillFresh(data, size_t(size), flags);
    NoteAllocationSucceeded();
    NoteBlockCreated();
    return data;
}

QBHandle AllocateHandle(BMSize size, int32_t flags, int32_t)
{
    char* data = AllocateBytes(size);
    if (data == nullptr)
        return nullptr;
    auto* record = static_cast<HandleRecord*>(std::malloc(sizeof(HandleRecord)));
    if (record == nullptr) {
        std::free(data);
        NoteAllocationFailed();
        return nullptr;
    }
    FillFresh(data, size_t(size), flags);
    record->data = data;
    record->size = size;
    NoteAllocationSucceeded();
    NoteBlockCreated();
    return &record->data;
}

void KillPtr(void** ptr)
{
    if (ptr == nullptr || *ptr == nullptr)
        return;
    std::free(*ptr);
    *ptr = nullptr;
    NoteBlockFreed();
}

void KillHandle(QBHandle* handle)
{
    if (handle == nullptr || *handle == nullptr)
        return;
    HandleRecord* record = RecordOf(*handle);
    std::free(record->data);
    std::free(record);
    *handle = nullptr;
    NoteBlockFreed();
}

BMSize GetHandleSize(QBHandle handle) { return handle != nullptr ? RecordOf(handle)->size : 0; }

QBHandle ReallocHandle(QBHandle handle, BMSize newSize, int32_t flags, int32_t)
{
    if (handle == nullptr || newSize < 0) {
        NoteAllocationFailed();
        return nullptr;
    }
    HandleRecord* record = RecordOf(handle);
    if (newSize <= record->size) {
        // Shrinking needs no new memory; when the heap cannot give a smaller block the
        // larger one serves.
        if (void* smaller = std::realloc(record->data, newSize > 0 ? size_t(newSize) : 1))
            record->data = static_cast<char*>(smaller);
        record->size = newSize;
        return handle;
    }
    char* data = AllocateBytes(newSize);
    if (data == nullptr)
        return nullptr;
    std::memcpy(data, record->data, size_t(record->size));
    FillFresh(data + record->size, size_t(newSize - record->size), flags);
    std::free(record->data);
    record->data = data;
    record->size = newSize;
    NoteAllocationSucceeded();
    return handle;
}

void Clear(void* start, BMSize bytes, int32_t)
{
    if (start != nullptr && bytes > 0)
        std::memset(start, 0, size_t(bytes));
}

constexpr BMManagerTable kBlockTable = {
    {nullptr, nullptr}, GetError,      nullptr,     AllocatePtr, AllocateHandle, KillPtr,
    KillHandle,         nullptr,       GetHandleSize, nullptr,   ReallocHandle,
};

constexpr BNManagerTable kFillTable = {{nullptr, nullptr, nullptr}, Clear};

} // namespace
} // namespace kvplatform::memory

const BMManagerTable* const bmManager = &kvplatform::memory::kBlockTable;
const BNManagerTable* const bnManager = &kvplatform::memory::kFillTable;
