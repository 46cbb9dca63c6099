// The module state the text builders and the writer need, with a small host of our own:
// 'APPL' answers a version that a test sets, UpdateLibPartSection records what it is
// given and refuses one section code on request. The add-on's resources are active
// during every test, as they are inside the add-on's handlers.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/CollMacroManager.h"
#include "InProcessAddOn.h"
#include "frame/AddOnState.h"
#include "korvan/sdk/FourCC.h"
#include "korvan/sdk/ResultCodes.h"
#include "kvplatform/Memory.h"
#include "kvplatform/Resources.h"
#include "kvplatform/TestHooks.h"
#include "resources/ResourceModule.h"
#include "AddOnResources.h"

namespace scripts_test {

using Members = TypVektor<LibPartMainData, StdAllokator>;

struct SectionWrite {
    int32_t libIndex;
    uint32_t code;
    std::string text;     // the handle's bytes up to its zero byte
    int32_t handleSize;
};

struct FakeHost {
    static inline bool answersApplication = true;
    static inline uint16_t version = 2207;
    static inline uint32_t refusedSection = 0;  // 0: every write succeeds
    static inline std::vector<SectionWrite> writes;

    static int32_t Request(int32_t, uint32_t opCode, intptr_t arg1, intptr_t)
    {
        if (opCode != kvsdk::kOpApplicationInfo || !answersApplication)
            return kvsdk::kErrUnknownRequest;
        reinterpret_cast<kvsdk::ApplicationInfo*>(arg1)->version = version;
        return 0;
    }

    static int32_t UpdateSection(int32_t, int32_t index, kvsdk::SectionHeader* header, QBHandle text)
    {
        const int32_t size = BMGetHandleSize(text);
        writes.push_back({index, header->sectType, std::string(*text, strnlen(*text, size_t(size))), size});
        return header->sectType == refusedSection ? kvsdk::kErrWriteFailed : 0;
    }
};

inline void RegisterAddOnResources()
{
    ASSERT_TRUE(kvtest::RegisterAddOnResources());
}

class ScriptsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterAddOnResources(); }

    void SetUp() override
    {
        kvsdk::HostCallTable calls{};
        calls.slots[kvsdk::kSlotApplicationRequest] = reinterpret_cast<kvsdk::HostEntry>(&FakeHost::Request);
        calls.slots[kvsdk::kSlotUpdateLibPartSection] = reinterpret_cast<kvsdk::HostEntry>(&FakeHost::UpdateSection);
        state_.PointAt(calls, 7);
        FakeHost::answersApplication = true;
        FakeHost::version = 2207;
        FakeHost::refusedSection = 0;
        FakeHost::writes.clear();
        resources_.emplace();
        liveBlocks_ = KVMemLiveBlocks();
    }

    void TearDown() override
    {
        KVMemNoFailures();
        resources_.reset();
        EXPECT_EQ(KVMemLiveBlocks(), liveBlocks_) << "blocks or handles left behind";
    }

    // A section text as the host hands it out, already ended by its zero byte.
    static QBHandle Section(const std::string& text)
    {
        QBHandle handle = BMAllocateHandle(BMSize(text.size() + 1), kBMZeroFill);
        std::memcpy(*handle, text.c_str(), text.size() + 1);
        return handle;
    }

    // The text of a generated block, which is freed.
    static std::optional<std::string> Take(char* block)
    {
        if (block == nullptr)
            return std::nullopt;
        std::string text(block);
        BMKillPtr(&block);
        return text;
    }

    static void AddMember(Members& members, const char* fileName)
    {
        LibPartMainData member;
        member.Set(int32_t(members.Count() + 1), fileName);
        ASSERT_TRUE(members.Append(member));
    }

    CCollMacroManager manager_;

private:
    kvtest::AddOnState state_;
    std::optional<mirelo::CActiveAddOnResources> resources_;
    int64_t liveBlocks_ = 0;
};

} // namespace scripts_test
