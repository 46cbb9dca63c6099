// The one way into every host service: it counts the calls, can make a chosen call
// fail for robustness tests, knows which service is running (notifications sent from
// inside a service record it), and turns a failure inside a service into an error
// code instead of letting it escape into the add-on.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "korvan/sdk/ResultCodes.h"

namespace kvhost {

class ServiceGate {
public:
    int64_t CallCount() const { return calls_; }
    int64_t CallCount(int slot) const;

    // The k-th service call from now on (k from 1) returns `code` without being
    // served. k <= 0 turns this off.
    void FailCall(int64_t k, int32_t code = kvsdk::kErrGeneral);
    // The k-th call of service `slot` from now on (k from 1) returns `code`.
    void FailCallOfSlot(int slot, int64_t k, int32_t code = kvsdk::kErrGeneral);
    bool InjectedFailureHit() const { return injectedHit_; }
    // The slot of the call that the injection failed, 0 before it is hit.
    int InjectedFailureSlot() const { return injectedSlot_; }

    // The slot of the innermost service running, 0 when none is.
    int CurrentSlot() const { return running_.empty() ? 0 : running_.back(); }

    int32_t Enter(int slot, const std::function<int32_t()>& serve);

private:
    int64_t calls_ = 0;
    std::map<int, int64_t> callsBySlot_;
    int64_t failAt_ = 0;
    int failSlot_ = 0;        // FailCallOfSlot: failAt_ counts that slot's calls
    int32_t failCode_ = kvsdk::kErrGeneral;
    bool injectedHit_ = false;
    int injectedSlot_ = 0;
    std::vector<int> running_;
};

} // namespace kvhost
