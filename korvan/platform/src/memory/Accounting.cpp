/*
 * Keeps one process-wide State that the allocator reports to and the KVMem functions read or
 * reset. An allocation asks AllocationAllowed first, then notes its outcome and, separately, the
 * block it created. Attempts count from the last KVMemFailAt, refused ones included, while the
 * live block count runs on through it.
 */
#include "memory/Accounting.h"

#include "kvplatform/TestHooks.h"

namespace kvplatform::memory {
namespace {

constexpr int16_t kNoMemory = -108;

struct State {
    int16_t error = 0;
    int64_t liveBlocks = 0;
    int64_t attempts = 0;
    int64_t failAt = 0;        // 0: no injection
    bool failAfter = false;
    bool injectedHit = false;
};

State& Get()
{
    static State state;
    return state;
}

} // namespace

bool AllocationAllowed()
{
    State& s = Get();
    ++s.attempts;
    // With failAt 3, attempt 3 alone fails; with failAfter also set, attempts 4 and later fail
    // too.
    const bool fails = s.failAt > 0 && (s.attempts == s.failAt || (s.failAfter && s.attempts > s.failAt));
    if (fails)
        s.injectedHit = true;
    return !fails;
}

void NoteAllocationFailed() { Get().error = kNoMemory; }
void NoteAllocationSucceeded() { Get().error = 0; }
int16_t CurrentError() { return Get().error; }

void NoteBlockCreated() { ++Get().liveBlocks; }
void NoteBlockFreed() { --Get().liveBlocks; }

} // namespace kvplatform::memory

using namespace kvplatform::memory;

void KVMemFailAt(int64_t n, bool andAfter)
{
    State& s = Get();
    // Zero or a negative n switches injection off, though the attempt count still restarts below.
    s.failAt = n > 0 ? n : 0;
    s.failAfter = s.failAt > 0 && andAfter;
    s.attempts = 0;
    s.injectedHit = false;
}

void KVMemNoFailures() { KVMemFailAt(0); }
int64_t KVMemAllocationCount() { return Get().attempts; }
bool KVMemInjectedFailureHit() { return Get().injectedHit; }
int64_t KVMemLiveBlocks() { return Get().liveBlocks; }
