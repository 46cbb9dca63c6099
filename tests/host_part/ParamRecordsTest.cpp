// ParamRecord lists: the host's parameters in handles and back.
#include <gtest/gtest.h>

#include <cstring>

#include "TemplateBytes.h"
#include "korvan/sdk/FourCC.h"
#include "kvhost/part/ParamRecords.h"
#include "kvplatform/Memory.h"
#include "kvplatform/TestHooks.h"

namespace kvhost {
namespace {

using kvsdk::ParamRecord;

// Takes the parameters through both decoders, first the file and then its parameter section, so
// the tests start from data as a load delivers it.
ParamSection TemplateParams()
{
    LibPartFile part;
    ParamSection params;
    std::string error;
    EXPECT_TRUE(DecodeLibPartFile(TemplateBytes(), "Mirelo-Vorlage.qbm", &part, &error)) << error;
    EXPECT_TRUE(DecodeParamSection(part.Find(kvsdk::kSectParameters)->content, &params, &error)) << error;
    return params;
}

// Returns a copy of the record. A value handle inside the copy still belongs to the list and is
// gone once the list is released.
ParamRecord RecordAt(QBHandle list, size_t i)
{
    ParamRecord rec;
    std::memcpy(&rec, *list + i * sizeof rec, sizeof rec);
    return rec;
}

// Compares the number of live memory blocks before and after each test, so a leaked handle fails
// the test that leaked it.
class ParamRecords : public ::testing::Test {
protected:
    void SetUp() override { liveBefore_ = KVMemLiveBlocks(); }
    // Failure injection is switched off here too, since a failed ASSERT leaves a test early and
    // would otherwise pass the injected failure on to the next one.
    void TearDown() override
    {
        KVMemNoFailures();
        EXPECT_EQ(KVMemLiveBlocks(), liveBefore_) << "every handle is freed";
    }
    int64_t liveBefore_ = 0;
};

TEST_F(ParamRecords, TemplateParametersBecomeRecordsAndComeBackUnchanged)
{
    const ParamSection params = TemplateParams();
    int32_t count = -1;
    QBHandle list = ParamsToRecords(params, &count);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(count, 6);
    EXPECT_EQ(BMGetHandleSize(list), 6 * 568);

    const ParamRecord zzyzx = RecordAt(list, 2);
    EXPECT_STREQ(zzyzx.name, "ZZYZX");
    EXPECT_EQ(zzyzx.paramType, 2);
    EXPECT_EQ(zzyzx.valueKind, kvsdk::kValueReal);
    EXPECT_EQ(zzyzx.value.real, 1.0);
    EXPECT_STREQ(zzyzx.description, "Z Dimension");
    const ParamRecord hotspots = RecordAt(list, 3);
    // The type code 0x8000000D is split in two: the low half, 13, becomes the type and the high
    // half, 0x8000, the flags.
    EXPECT_EQ(hotspots.paramType, 13);
    EXPECT_EQ(hotspots.paramFlags, 0x8000);
    EXPECT_EQ(hotspots.valueKind, kvsdk::kValueFlag);
    EXPECT_EQ(hotspots.value.flag, 1);
    const ParamRecord guid = RecordAt(list, 4);
    EXPECT_STREQ(guid.name, "coll_guid");
    EXPECT_EQ(guid.valueKind, kvsdk::kValueText);
    EXPECT_EQ(guid.value.text[0], 0);

    ParamSection back;
    std::string error;
    // The original section goes in beside the list; comparing the encoded bytes then covers every
    // field that is written, not just the values.
    ASSERT_TRUE(RecordsToParams(list, params, &back, &error)) << error;
    EXPECT_EQ(EncodeParamSection(back), EncodeParamSection(params));
    ReleaseParamRecords(&list);
    EXPECT_EQ(list, nullptr);
}

TEST_F(ParamRecords, EditedValuesArriveInTheSection)
{
    const ParamSection params = TemplateParams();
    int32_t count = 0;
    QBHandle list = ParamsToRecords(params, &count);
    ASSERT_NE(list, nullptr);
    // Edits the records in place through the handle's master pointer, as a receiver of the list
    // would. The 23 characters and their zero fit the text area.
    auto* records = reinterpret_cast<ParamRecord*>(*list);
    records[2].value.real = 2.75;
    std::strcpy(records[5].value.text, "Schrank-Sammelmakro.qbm");

    ParamSection back;
    std::string error;
    ASSERT_TRUE(RecordsToParams(list, params, &back, &error)) << error;
    ReleaseParamRecords(&list);
    EXPECT_EQ(back.params[2].length, 2.75);
    EXPECT_EQ(back.params[5].text, "Schrank-Sammelmakro.qbm");
}

// Covers both sides of the limit for texts: 301 characters need a handle of 302 bytes with the
// zero, while 255 and the zero still fit the record.
TEST_F(ParamRecords, LongTextsAndOtherKindsTravelInHandlesOfTheList)
{
    ParamSection params;
    PartParam text;
    text.name = "lang";
    text.typeCode = kParamText;
    text.word12 = 0;
    text.text = std::string(300, 'x') + "\xE4";
    params.params.push_back(text);
    PartParam exact = text;
    exact.name = "genau";
    exact.text = std::string(255, 'y');  // still fits the value area with its zero byte
    params.params.push_back(exact);
    PartParam other;
    other.name = "material";
    other.typeCode = 0x0F;
    other.raw.fill(0x5A);
    other.rawValue = {1, 2, 3, 4, 5, 6, 7, 8};
    params.params.push_back(other);

    const int64_t before = KVMemLiveBlocks();
    int32_t count = 0;
    QBHandle list = ParamsToRecords(params, &count);
    ASSERT_NE(list, nullptr);
    // "lang" and "material" each get a value handle, "genau" none, which makes three blocks with
    // the list.
    EXPECT_EQ(KVMemLiveBlocks(), before + 3) << "the list and two value handles";
    const ParamRecord longText = RecordAt(list, 0);
    ASSERT_EQ(longText.valueKind, kvsdk::kValueHandle);
    EXPECT_EQ(BMGetHandleSize(longText.value.handle), 302);
    EXPECT_EQ(RecordAt(list, 1).valueKind, kvsdk::kValueText);
    EXPECT_EQ(RecordAt(list, 2).valueKind, kvsdk::kValueHandle);

    ParamSection back;
    std::string error;
    // With an empty section as the original, everything that comes back must have come from the
    // records themselves.
    ASSERT_TRUE(RecordsToParams(list, ParamSection{}, &back, &error)) << error;
    EXPECT_EQ(back.params[0].text, text.text);
    EXPECT_EQ(back.params[1].text, exact.text);
    EXPECT_EQ(back.params[2].rawValue, other.rawValue);
    EXPECT_EQ(EncodeParamSection(back), EncodeParamSection(params));
    ReleaseParamRecords(&list);
    // Releasing the list has freed the value handles too, not only the list's own block.
    EXPECT_EQ(KVMemLiveBlocks(), before);
}

TEST_F(ParamRecords, ShortMemoryLeavesNothingBehind)
{
    ParamSection params = TemplateParams();
    // Two texts of 400 characters need a handle each, so with the list there are three
    // allocations, and the loop lets each of them fail in turn.
    params.params[4].text = std::string(400, 'g');
    params.params[5].text = std::string(400, 'n');
    for (int failAt = 1; failAt <= 3; ++failAt) {
        SCOPED_TRACE(failAt);
        KVMemFailAt(failAt);
        // A value other than 0, to show that a failure resets the count.
        int32_t count = 7;
        QBHandle list = ParamsToRecords(params, &count);
        EXPECT_EQ(list, nullptr);
        EXPECT_EQ(count, 0);
        KVMemNoFailures();
        EXPECT_EQ(KVMemLiveBlocks(), liveBefore_);
    }
}

TEST_F(ParamRecords, UnsoundListsAreRefused)
{
    struct Case {
        const char* what;
        void (*damage)(ParamRecord*);
        const char* message;
    };
    // Records are indexed from 0 here but numbered from 1 in the messages. Each damage touches one
    // record of an otherwise sound list.
    const Case cases[] = {
        {"length as text", [](ParamRecord* r) { r[0].valueKind = kvsdk::kValueText; },
         "parameter record 1: value kind 1 does not suit a length"},
        {"name without end", [](ParamRecord* r) { std::memset(r[1].name, 'n', sizeof r[1].name); },
         "parameter record 2: its name has no end"},
        {"text without end", [](ParamRecord* r) { std::memset(r[4].value.text, 't', sizeof r[4].value.text); },
         "parameter record 5: its text value has no end"},
        {"missing handle", [](ParamRecord* r) { r[5].valueKind = kvsdk::kValueHandle; },
         "parameter record 6: its value handle is missing"},
    };
    const ParamSection params = TemplateParams();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t count = 0;
        QBHandle list = ParamsToRecords(params, &count);
        ASSERT_NE(list, nullptr);
        c.damage(reinterpret_cast<ParamRecord*>(*list));
        ParamSection back;
        std::string error;
        EXPECT_FALSE(RecordsToParams(list, params, &back, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // Killing the list alone is enough: the template's texts are empty, so no record owns a
        // value handle.
        BMKillHandle(&list);
    }

    // One record of 568 bytes and 10 more: the size must be refused before any record is read.
    QBHandle odd = BMAllocateHandle(568 + 10, kBMZeroFill);
    ParamSection back;
    std::string error;
    EXPECT_FALSE(RecordsToParams(odd, params, &back, &error));
    EXPECT_NE(error.find("578 bytes, not a whole number of 568-byte records"), std::string::npos) << error;
    BMKillHandle(&odd);
}

} // namespace
} // namespace kvhost
