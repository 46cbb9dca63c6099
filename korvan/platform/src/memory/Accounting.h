// Bookkeeping shared by every allocation of the memory manager: the error query, the
// count of live blocks, and the fault injection tests switch on.
#pragma once

#include <cstdint>

namespace kvplatform::memory {

// Counts an allocation attempt; false when the injection says this one fails.
bool AllocationAllowed();
// The outcome of an allocation, for the error query: a failure sets it, a success clears it.
void NoteAllocationFailed();
void NoteAllocationSucceeded();
int16_t CurrentError();

void NoteBlockCreated();
void NoteBlockFreed();

} // namespace kvplatform::memory
