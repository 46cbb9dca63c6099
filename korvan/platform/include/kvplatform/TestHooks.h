// Fault injection and accounting of the memory manager, for tests.
//
// Counting starts at KVMemFailAt: the n-th allocation from then on (n from 1) fails,
// and with `andAfter` every later one too. Allocations are AllocatePtr, AllocateHandle
// and the growth of ReallocHandle. A failed allocation sets the error query.
#pragma once

#include <cstdint>

void KVMemFailAt(int64_t n, bool andAfter = false);  // n <= 0 turns injection off
void KVMemNoFailures();
int64_t KVMemAllocationCount();   // allocations attempted since the last KVMemFailAt/NoFailures
bool KVMemInjectedFailureHit();   // an injected failure has happened since then
int64_t KVMemLiveBlocks();        // pointer blocks and handles not yet freed
