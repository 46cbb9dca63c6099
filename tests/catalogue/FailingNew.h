// Short memory for the standard library's allocations of this test program: while a
// CStandardAllocationsFail lives, every operator new after the first `granted` throws
// std::bad_alloc, as it would when the process runs out of memory.
#pragma once

#include <cstdint>

class CStandardAllocationsFail {
public:
    explicit CStandardAllocationsFail(int64_t granted = 0);
    ~CStandardAllocationsFail();
    CStandardAllocationsFail(const CStandardAllocationsFail&) = delete;
    CStandardAllocationsFail& operator=(const CStandardAllocationsFail&) = delete;

    // Whether an allocation was refused while this object lived.
    static bool Refused();
};
