/*
 * Exercises the handle and pointer allocator together with the hooks that make allocations fail on
 * demand. A handle is a pointer to the data pointer, so the handle keeps its value while the data
 * behind it moves. The failure setting, the last error and the count of live blocks are shared
 * state, so the fixture resets the failures around each test and compares the live blocks at its
 * end. Each test must therefore free all it allocates.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "kvplatform/Memory.h"
#include "kvplatform/TestHooks.h"

namespace {

class MemoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KVMemNoFailures();
        // A baseline, not an expected zero: blocks that were live before the test are not counted
        // as its leaks.
        liveAtStart_ = KVMemLiveBlocks();
    }
    void TearDown() override
    {
        // An injected failure left on would reach the allocations of later tests.
        KVMemNoFailures();
        EXPECT_EQ(KVMemLiveBlocks(), liveAtStart_) << "blocks leaked";
    }

private:
    int64_t liveAtStart_ = 0;
};

TEST_F(MemoryTest, ResizeKeepsContentsAndMovesGrownData)
{
    QBHandle h = BMAllocateHandle(4, 0);
    ASSERT_NE(h, nullptr);
    std::memcpy(*h, "abcd", 4);
    const char* before = *h;

    // The handle stays the same but *h changes, so a data pointer taken before a resize must be
    // read again.
    ASSERT_EQ(BMReallocHandle(h, 4096), h);
    EXPECT_NE(*h, before) << "growing must move the data";
    EXPECT_EQ(BMGetHandleSize(h), 4096);
    EXPECT_EQ(std::memcmp(*h, "abcd", 4), 0);

    ASSERT_EQ(BMReallocHandle(h, 2), h);
    EXPECT_EQ(BMGetHandleSize(h), 2);
    EXPECT_EQ(std::memcmp(*h, "ab", 2), 0);
    BMKillHandle(&h);
    EXPECT_EQ(h, nullptr);
}

TEST_F(MemoryTest, ZeroFillOnRequest)
{
    QBHandle h = BMAllocateHandle(64, kBMZeroFill);
    char* p = static_cast<char*>(BMAllocatePtr(64, kBMZeroFill));
    ASSERT_NE(h, nullptr);
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ((*h)[i], 0);
        EXPECT_EQ(p[i], 0);
    }
    std::memset(p, 'x', 64);
    // Clears bytes 8 to 23 of the block; 7 and 24 are the neighbours that must keep their 'x'.
    BNClear(p + 8, 16);
    EXPECT_EQ(p[7], 'x');
    EXPECT_EQ(p[8], 0);
    EXPECT_EQ(p[23], 0);
    EXPECT_EQ(p[24], 'x');
    BMKillHandle(&h);
    BMKillPtr(&p);
    EXPECT_EQ(p, nullptr);
}

TEST_F(MemoryTest, KillIsNullSafe)
{
    QBHandle h = nullptr;
    void* p = nullptr;
    BMKillHandle(&h);
    BMKillPtr(&p);
    // The manager's functions take the block itself, while BMKillHandle and BMKillPtr take the
    // address of the variable and set it to null.
    bmManager->KillHandle(nullptr);
    bmManager->KillPtr(nullptr);
    EXPECT_EQ(BMGetHandleSize(nullptr), 0);
}

TEST_F(MemoryTest, InjectedFailureSetsErrorUntilNextSuccess)
{
    KVMemFailAt(2);
    void* first = BMAllocatePtr(8, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(BMError(), 0);

    EXPECT_EQ(BMAllocateHandle(8, 0), nullptr);
    EXPECT_NE(BMError(), 0);
    EXPECT_NE(BMError(), 0) << "the error stays until an allocation succeeds";
    EXPECT_TRUE(KVMemInjectedFailureHit());

    void* third = BMAllocatePtr(8, 0);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(BMError(), 0);
    // The refused attempt counts too: one success, one failure, one success.
    EXPECT_EQ(KVMemAllocationCount(), 3);
    BMKillPtr(&first);
    BMKillPtr(&third);
}

TEST_F(MemoryTest, FailedGrowthLeavesTheHandleIntact)
{
    QBHandle h = BMAllocateHandle(3, 0);
    ASSERT_NE(h, nullptr);
    std::memcpy(*h, "xyz", 3);

    // With `true`, each allocation from the first on fails, not just one.
    KVMemFailAt(1, true);
    EXPECT_EQ(BMReallocHandle(h, 1000), nullptr);
    EXPECT_NE(BMError(), 0);
    EXPECT_EQ(BMAllocatePtr(1, 0), nullptr) << "every allocation from the n-th fails";
    // A null result from the resize does not free the block: `h` is still owned here, with its old
    // size and contents.
    EXPECT_EQ(BMGetHandleSize(h), 3);
    EXPECT_EQ(std::memcmp(*h, "xyz", 3), 0);
    EXPECT_EQ(BMReallocHandle(h, 1), h) << "shrinking needs no allocation";

    KVMemNoFailures();
    EXPECT_FALSE(KVMemInjectedFailureHit());
    BMKillHandle(&h);
}

TEST_F(MemoryTest, LiveBlocksCountsPointersAndHandles)
{
    const int64_t before = KVMemLiveBlocks();
    QBHandle h = BMAllocateHandle(0, 0);
    void* p = BMAllocatePtr(0, 0);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(p, nullptr);
    // Blocks of size 0 are real blocks: they are not null, they count as live and they must be
    // freed.
    EXPECT_EQ(KVMemLiveBlocks(), before + 2);
    BMKillHandle(&h);
    BMKillPtr(&p);
    EXPECT_EQ(KVMemLiveBlocks(), before);
}

TEST_F(MemoryTest, NegativeSizesAreRefused)
{
    EXPECT_EQ(BMAllocatePtr(-1, 0), nullptr);
    EXPECT_NE(BMError(), 0);
    QBHandle h = BMAllocateHandle(1, 0);
    EXPECT_EQ(BMReallocHandle(h, -5), nullptr);
    EXPECT_EQ(BMGetHandleSize(h), 1);
    BMKillHandle(&h);
}

} // namespace
