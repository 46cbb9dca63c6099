// A test-only switch of the Windows loader: with KORVAN_TEST_FAIL_ADDON_ALLOCATION=K in
// its environment, the host fails the K-th allocation that the add-on it loads asks of
// the C runtime (malloc, calloc, realloc, _strdup: the C++ runtime linked into the
// module allocates through them too), counted from the module's own start-up on, and
// at its end writes to the error output how many allocations the add-on asked for:
//
//     test: add-on allocations: N (the K-th fails)
//
// The fault sweeps of the test suite use it (on ELF systems an LD_PRELOAD library does
// the same, tests/e2e/preload/AllocationFaults_elf.cpp). Without the variable nothing
// changes.
#pragma once

#include <string>

namespace kvhost {

// Called before the module at `realPath` is loaded.
void ArmAllocationFaults(const std::string& realPath);

} // namespace kvhost
