// The section writer: its text blocks, their growth in whole steps and their trimming,
// and the order and stop of its host writes.
#include <string>

#include "ScriptsFixture.h"
#include "kvplatform/IO.h"
#include "scripts/LibPartWriter.h"

namespace scripts_test {
namespace {

using namespace kvsdk;
using LibPartWriter = ScriptsTest;

// Sizes below are given in steps, so the growth cases hold for whatever value the writer uses.
constexpr int32_t kStep = CLibPartWriter::kTextStep;

// Builds a fresh location on each call, since a record handed to a writer must not be shared with
// a second one.
LibPartRecord TargetPart(int32_t index)
{
    LibPartRecord record{};
    record.index = index;
    record.location = new IO::Location("Sammlung.qbm");  // the writer deletes it
    return record;
}

// The fake host also records a write it refuses, so a refused section appears here as the last
// code tried.
std::vector<uint32_t> WrittenCodes()
{
    std::vector<uint32_t> codes;
    for (const SectionWrite& write : FakeHost::writes)
        codes.push_back(write.code);
    return codes;
}

// An empty text still counts as held: its single zero byte is written, unlike a section that was
// never set. Setting a section text also finishes it, so no current text remains.
TEST_F(LibPartWriter, EmptyTextIsOneTerminatorByte)
{
    CLibPartWriter writer;
    writer.SetLibPart(TargetPart(4));
    writer.SetSectionText("", kSect2DScript);
    ASSERT_NE(writer.SectionText(kSect2DScript), nullptr);
    EXPECT_EQ(BMGetHandleSize(writer.SectionText(kSect2DScript)), 1);
    EXPECT_EQ(writer.SectionLength(kSect2DScript), 1);
    EXPECT_EQ(writer.CurrentText(), nullptr);

    EXPECT_EQ(writer.WriteSections(), 0);
    ASSERT_EQ(FakeHost::writes.size(), 1u);
    EXPECT_EQ(FakeHost::writes[0].libIndex, 4);
    EXPECT_EQ(FakeHost::writes[0].code, kSect2DScript);
    EXPECT_EQ(FakeHost::writes[0].text, "");
}

// The used length includes the zero byte, so it starts at 1. With S for one step, S - 1 characters
// fill the block exactly, one more takes it to 2S, and 3S more give 4S + 1 used bytes in a block
// of 5S.
TEST_F(LibPartWriter, TextGrowsInWholeStepsAndIsTrimmedWhenFinished)
{
    CLibPartWriter writer;
    writer.BeginText();
    EXPECT_EQ(writer.Capacity(), kStep);
    EXPECT_EQ(writer.UsedLength(), 1);

    const std::string fill(size_t(kStep - 1), 'a');
    writer.AppendText(fill.c_str());  // used length + L equals the capacity
    EXPECT_EQ(writer.Capacity(), kStep);
    EXPECT_EQ(BMGetHandleSize(writer.CurrentText()), kStep);

    writer.AppendText("b");
    EXPECT_EQ(writer.Capacity(), 2 * kStep);
    EXPECT_EQ(BMGetHandleSize(writer.CurrentText()), 2 * kStep);

    const std::string large(size_t(3 * kStep), 'c');
    writer.AppendText(large.c_str());  // the next multiple strictly above
    EXPECT_EQ(writer.UsedLength(), 4 * kStep + 1);
    EXPECT_EQ(writer.Capacity(), 5 * kStep);

    writer.FinishSection(kSect3DScript);
    EXPECT_EQ(writer.CurrentText(), nullptr);
    const QBHandle text = writer.SectionText(kSect3DScript);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(BMGetHandleSize(text), 4 * kStep + 1);
    EXPECT_EQ(writer.SectionLength(kSect3DScript), 4 * kStep + 1);
    // Checks that the bytes written before each growth were carried over into the larger block.
    EXPECT_EQ(std::string(*text), fill + "b" + large);
}

TEST_F(LibPartWriter, WritesHeldSectionsInOrderAndStopsAtTheFirstHostError)
{
    // Fills the sections in the reverse of the expected write order, so the order seen at the host
    // must come from the writer.
    auto holdAll = [](CLibPartWriter& writer) {
        for (uint32_t code : {kSectMasterScript, kSectParamScript, kSect3DScript, kSect2DScript}) {
            writer.BeginText();
            writer.AppendText("text");
            writer.FinishSection(code);
        }
    };
    CLibPartWriter writer;
    writer.SetLibPart(TargetPart(9));
    holdAll(writer);
    EXPECT_EQ(writer.WriteSections(), 0);
    EXPECT_EQ(WrittenCodes(), (std::vector<uint32_t>{kSect2DScript, kSect3DScript, kSectParamScript, kSectMasterScript}));

    FakeHost::writes.clear();
    FakeHost::refusedSection = kSect2DScript;
    EXPECT_EQ(writer.WriteSections(), kErrWriteFailed);  // the texts stay held for another try
    EXPECT_EQ(WrittenCodes(), (std::vector<uint32_t>{kSect2DScript}));

    FakeHost::writes.clear();
    // The host still refuses the 2D script here. A result of 0 with one write therefore shows that
    // setting this text dropped the earlier ones.
    writer.SetSectionText("!\n\n\nend pt\n", kSectParamScript);
    EXPECT_EQ(writer.WriteSections(), 0);
    ASSERT_EQ(FakeHost::writes.size(), 1u);
    EXPECT_EQ(FakeHost::writes[0].code, kSectParamScript);
    EXPECT_EQ(FakeHost::writes[0].text, "!\n\n\nend pt\n");
    // Eleven characters and the zero byte.
    EXPECT_EQ(FakeHost::writes[0].handleSize, 12);
}

// Finishing with a code the writer has no place for still trims the block, here to 10 characters
// and the zero byte. The next append therefore has to enlarge it again, and nothing reaches the
// host.
TEST_F(LibPartWriter, OtherSectionCodeLeavesTheTextCurrent)
{
    CLibPartWriter writer;
    writer.BeginText();
    writer.AppendText("parameters");
    writer.FinishSection(kSectParameters);
    ASSERT_NE(writer.CurrentText(), nullptr);
    EXPECT_EQ(BMGetHandleSize(writer.CurrentText()), 11);
    writer.AppendText(" and more");
    EXPECT_EQ(std::string(*writer.CurrentText()), "parameters and more");
    EXPECT_EQ(writer.WriteSections(), 0);
    EXPECT_TRUE(FakeHost::writes.empty());
    writer.Release();
    EXPECT_EQ(writer.CurrentText(), nullptr);
}

// A text that loses any of its blocks is given up as a whole, so a cut script never replaces a
// good one. Writing then returns 0 because no section is held.
TEST_F(LibPartWriter, TextThatCannotBeHeldWholeIsNotWritten)
{
    CLibPartWriter writer;
    KVMemFailAt(1);
    writer.SetSectionText("lost", kSect2DScript);  // no first block
    EXPECT_EQ(writer.SectionText(kSect2DScript), nullptr);

    writer.BeginText();
    KVMemFailAt(1);
    // With the zero byte this is one byte more than the first block holds, which forces the append
    // to ask for a larger one.
    const std::string large(size_t(kStep), 'g');
    writer.AppendText(large.c_str());  // no larger block
    writer.FinishSection(kSect3DScript);
    EXPECT_EQ(writer.SectionText(kSect3DScript), nullptr);

    writer.BeginText();
    writer.AppendText("short");
    KVMemFailAt(1);
    writer.FinishSection(kSectMasterScript);  // no trimmed block
    EXPECT_EQ(writer.SectionText(kSectMasterScript), nullptr);

    EXPECT_EQ(writer.WriteSections(), 0);
    EXPECT_TRUE(FakeHost::writes.empty());
}

} // namespace
} // namespace scripts_test
