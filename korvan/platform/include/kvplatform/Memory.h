// The memory manager: function tables bmManager (blocks) and bnManager (byte fills).
//
// Callers reach the managers through these tables; on a 32-bit build each used member
// sits at the byte offset the host's platform gives (reserved members fill the gaps),
// pinned by the static_asserts below. The inline helpers at the end let code read like
// plain calls while the tables stay the interface.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kvplatform/Handle.h"

using BMSize = int32_t;

struct BMManagerTable {
    void* reserved0[2];
    int16_t (*GetError)();                                        // +0x08: not 0 after a failed allocation
    void* reserved3;
    void* (*AllocatePtr)(BMSize size, int32_t flags, int32_t);   // +0x10: flags 0, or 2 to zero-fill
    QBHandle (*AllocateHandle)(BMSize size, int32_t flags, int32_t); // +0x14: flags 2 zero-fills
    void (*KillPtr)(void** ptr);                                 // +0x18: frees and nulls *ptr
    void (*KillHandle)(QBHandle* handle);                        // +0x1c: frees and nulls *handle
    void* reserved8;
    BMSize (*GetHandleSize)(QBHandle handle);                    // +0x24
    void* reserved10;
    QBHandle (*ReallocHandle)(QBHandle handle, BMSize newSize, int32_t flags, int32_t); // +0x2c: contents kept; null on failure, the old handle intact
};

struct BNManagerTable {
    void* reserved0[3];
    void (*Clear)(void* start, BMSize bytes, int32_t);           // +0x0c
};

constexpr int32_t kBMZeroFill = 2;     // AllocatePtr / AllocateHandle: zero the block
constexpr int32_t kBMReallocFlags = 0x20;

extern const BMManagerTable* const bmManager;
extern const BNManagerTable* const bnManager;

static_assert(offsetof(BMManagerTable, GetError) == 2 * sizeof(void*));
static_assert(offsetof(BMManagerTable, AllocatePtr) == 4 * sizeof(void*));
static_assert(offsetof(BMManagerTable, AllocateHandle) == 5 * sizeof(void*));
static_assert(offsetof(BMManagerTable, KillPtr) == 6 * sizeof(void*));
static_assert(offsetof(BMManagerTable, KillHandle) == 7 * sizeof(void*));
static_assert(offsetof(BMManagerTable, GetHandleSize) == 9 * sizeof(void*));
static_assert(offsetof(BMManagerTable, ReallocHandle) == 11 * sizeof(void*));
static_assert(offsetof(BNManagerTable, Clear) == 3 * sizeof(void*));

inline int16_t BMError() { return bmManager->GetError(); }
inline void* BMAllocatePtr(BMSize size, int32_t flags) { return bmManager->AllocatePtr(size, flags, 0); }
inline QBHandle BMAllocateHandle(BMSize size, int32_t flags) { return bmManager->AllocateHandle(size, flags, 0); }
inline void BMKillPtr(void** ptr) { bmManager->KillPtr(ptr); }
template <typename T>
inline void BMKillPtr(T** ptr) { bmManager->KillPtr(reinterpret_cast<void**>(ptr)); }
inline void BMKillHandle(QBHandle* handle) { bmManager->KillHandle(handle); }
inline BMSize BMGetHandleSize(QBHandle handle) { return bmManager->GetHandleSize(handle); }
inline QBHandle BMReallocHandle(QBHandle handle, BMSize newSize) { return bmManager->ReallocHandle(handle, newSize, kBMReallocFlags, 0); }
inline void BNClear(void* start, BMSize bytes) { bnManager->Clear(start, bytes, 0); }
