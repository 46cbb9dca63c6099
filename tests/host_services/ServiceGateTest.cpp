// The single entry of the services: counting, failure injection, unknown tokens.
#include <gtest/gtest.h>

#include "HostCalls.h"

namespace {

using namespace kvtest;

TEST(ServiceGateTest, TheKthServiceCallFailsWithTheChosenCodeAndTheOthersAreServed)
{
    kvhost::Host host;
    HostCalls calls(host);
    const int64_t before = host.Services().CallCount();
    // Counted from here: the first Count is served, the direct call after it fails, and the next
    // Count is served again.
    host.Services().FailCall(2, kvsdk::kErrOutOfMemory);

    EXPECT_EQ(calls.Count(), 1);
    // A value no served call would report, so it shows that the refused call wrote nothing.
    int32_t count = -1;
    EXPECT_EQ(calls.Call<kvsdk::GetLibPartCountFn>(kvsdk::kSlotGetLibPartCount, &count), kvsdk::kErrOutOfMemory);
    EXPECT_EQ(count, -1);  // not served
    EXPECT_TRUE(host.Services().InjectedFailureHit());
    EXPECT_EQ(host.Services().InjectedFailureSlot(), kvsdk::kSlotGetLibPartCount);
    EXPECT_EQ(calls.Count(), 1);

    // The failed call counts as well, in the total and for its slot.
    EXPECT_EQ(host.Services().CallCount() - before, 3);
    EXPECT_EQ(host.Services().CallCount(kvsdk::kSlotGetLibPartCount), 3);
}

TEST(ServiceGateTest, ACallWithAnUnknownTokenIsRefused)
{
    kvhost::Host host;
    kvsdk::HostCallTable table = host.CallTable();
    int32_t count = -1;
    auto getCount = reinterpret_cast<kvsdk::GetLibPartCountFn>(table.slots[kvsdk::kSlotGetLibPartCount]);
    // The offset gives a token that belongs to no host here; the output must stay untouched.
    EXPECT_NE(getCount(host.Token() + 1000, &count), 0);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(table.slots[kvsdk::kSlotRegisterMenu], nullptr);  // the loader's
}

} // namespace
