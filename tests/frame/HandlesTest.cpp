// The helpers for section texts and parameter lists, against the real memory manager.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/Handles.h"
#include "korvan/sdk/Records.h"
#include "kvplatform/Memory.h"
#include "kvplatform/TestHooks.h"

namespace {

using mirelo::ReleaseParamList;
using mirelo::TerminateHandleText;

// The block is exactly as long as the bytes, embedded zeros included, and gets no end byte of its
// own, so the caller's literal decides whether the text counts as terminated. The caller owns the
// handle.
QBHandle HandleWith(const std::string& bytes)
{
    QBHandle handle = BMAllocateHandle(BMSize(bytes.size()), kBMZeroFill);
    std::memcpy(*handle, bytes.data(), bytes.size());
    return handle;
}

std::string Contents(QBHandle handle)
{
    return std::string(*handle, size_t(BMGetHandleSize(handle)));
}

class HandleHelpers : public ::testing::Test {
protected:
    void SetUp() override { liveBefore_ = KVMemLiveBlocks(); }
    void TearDown() override
    {
        // Disarms first, so that a failure a test armed but did not reach cannot hit the next
        // test.
        KVMemNoFailures();
        EXPECT_EQ(KVMemLiveBlocks(), liveBefore_) << "a block was leaked or freed twice";
    }

private:
    int64_t liveBefore_ = 0;
};

TEST_F(HandleHelpers, TerminateLeavesATextThatEndsInZeroAlone)
{
    // The explicit length keeps the written zero; without it the string would stop after 5
    // characters.
    QBHandle text = HandleWith(std::string("x = 1\0", 6));
    QBHandle before = text;
    TerminateHandleText(text);
    EXPECT_EQ(text, before);
    EXPECT_EQ(Contents(text), std::string("x = 1\0", 6));
    BMKillHandle(&text);
}

TEST_F(HandleHelpers, TerminateAddsTwoZeroBytesToAnUnendedOrEmptyText)
{
    for (const std::string& original : {std::string("LINE 0, 0, 1, 1"), std::string()}) {
        QBHandle text = HandleWith(original);
        TerminateHandleText(text);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(Contents(text), original + std::string(2, '\0')) << "text \"" << original << '"';
        BMKillHandle(&text);
    }
}

TEST_F(HandleHelpers, TerminateWithoutAHandleDoesNothing)
{
    QBHandle text = nullptr;
    TerminateHandleText(text);
    EXPECT_EQ(text, nullptr);
}

TEST_F(HandleHelpers, TerminateFreesTheTextWhenItCannotGrow)
{
    QBHandle text = HandleWith("no end byte");
    // Armed only once the text exists, so the failure hits the helper's allocation and not the one
    // in HandleWith.
    KVMemFailAt(1, true);
    TerminateHandleText(text);
    EXPECT_TRUE(KVMemInjectedFailureHit());
    EXPECT_EQ(text, nullptr);  // never an unended text; TearDown sees it freed
}

TEST_F(HandleHelpers, ReleaseFreesTheValueHandlesOfKindTwoThenTheList)
{
    const int64_t liveAtStart = KVMemLiveBlocks();
    QBHandle params = BMAllocateHandle(BMSize(3 * sizeof(kvsdk::ParamRecord)), kBMZeroFill);
    auto* records = reinterpret_cast<kvsdk::ParamRecord*>(*params);
    records[0].valueKind = kvsdk::kValueReal;
    records[0].value.real = 2.5;
    records[1].valueKind = kvsdk::kValueHandle;
    records[1].value.handle = HandleWith("a long text value");
    records[2].valueKind = kvsdk::kValueText;
    std::strcpy(records[2].value.text, "{45237781-4C89-5F9A-C9F8-D642AEB5EA59}");
    // The list and the one value handle make two blocks; the text value lies inside its record and
    // adds none.
    ASSERT_EQ(KVMemLiveBlocks(), liveAtStart + 2);

    ReleaseParamList(params);
    EXPECT_EQ(params, nullptr);
    EXPECT_EQ(KVMemLiveBlocks(), liveAtStart);
}

TEST_F(HandleHelpers, ReleaseWithoutAListDoesNothing)
{
    QBHandle params = nullptr;
    ReleaseParamList(params);
    EXPECT_EQ(params, nullptr);
}

} // namespace
