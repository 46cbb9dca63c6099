// The bytes this process holds on the heap, now and at their highest since the last
// reset. Every malloc, calloc, realloc, free and aligned allocation of the program
// and its shared libraries (the platform's memory manager, operator new, the host
// stand-in) goes through the counter, which adds and removes each block's usable size.
#pragma once

#include <cstdint>

namespace mirelo::bench::heap {

int64_t InUse();
int64_t Peak();
// The peak starts again from what is in use now.
void ResetPeak();

} // namespace mirelo::bench::heap
