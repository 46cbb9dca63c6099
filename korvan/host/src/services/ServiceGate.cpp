/*
 * Counts each service call, in total and by slot, runs its body and turns exceptions into result
 * codes. A failure armed beforehand makes one chosen call return a given code without running its
 * body.
 */
#include "kvhost/services/ServiceGate.h"

#include <exception>
#include <new>

namespace kvhost {

int64_t ServiceGate::CallCount(int slot) const
{
    auto found = callsBySlot_.find(slot);
    return found == callsBySlot_.end() ? 0 : found->second;
}

void ServiceGate::FailCall(int64_t k, int32_t code)
{
    // After 10 calls, k = 3 arms call 13; k of zero or less disarms.
    failAt_ = k > 0 ? calls_ + k : 0;
    failSlot_ = 0;
    failCode_ = code;
    injectedHit_ = false;
    injectedSlot_ = 0;
}

void ServiceGate::FailCallOfSlot(int slot, int64_t k, int32_t code)
{
    failAt_ = k > 0 ? CallCount(slot) + k : 0;
    failSlot_ = k > 0 ? slot : 0;
    failCode_ = code;
    injectedHit_ = false;
    injectedSlot_ = 0;
}

int32_t ServiceGate::Enter(int slot, const std::function<int32_t()>& serve)
{
    ++calls_;
    ++callsBySlot_[slot];
    // Calls of other slots count as 0, which cannot match an armed failAt_.
    const int64_t counted = failSlot_ == 0 ? calls_ : (slot == failSlot_ ? callsBySlot_[slot] : 0);
    if (failAt_ != 0 && counted == failAt_) {
        injectedHit_ = true;
        injectedSlot_ = slot;
        return failCode_;
    }
    running_.push_back(slot);
    int32_t result;
    try {
        result = serve();
    } catch (const std::bad_alloc&) {
        result = kvsdk::kErrOutOfMemory;
    } catch (...) {
        result = kvsdk::kErrGeneral;
    }
    // Reached after exceptions too, since both handlers fall through to it.
    running_.pop_back();
    return result;
}

} // namespace kvhost
