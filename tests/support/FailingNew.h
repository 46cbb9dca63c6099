// Short memory for the standard library's allocations of this test program: while a
// CStandardAllocationsFail lives, every operator new of at least `from` bytes after the
// first `granted` of them throws std::bad_alloc, as it would when the process runs out
// of memory (or, with a large `from`, out of address space for large blocks only).
#pragma once

#include <cstddef>
#include <cstdint>

class CStandardAllocationsFail {
public:
    explicit CStandardAllocationsFail(int64_t granted = 0, std::size_t from = 0);
    ~CStandardAllocationsFail();
    CStandardAllocationsFail(const CStandardAllocationsFail&) = delete;
    CStandardAllocationsFail& operator=(const CStandardAllocationsFail&) = delete;

    // Whether an allocation was refused while this object lived.
    static bool Refused();
};
