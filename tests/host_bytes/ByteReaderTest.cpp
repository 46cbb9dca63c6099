// The checked little-endian reader: values in little-endian order, and a read that does
// not fit reads nothing (the bytes lie in a buffer of exactly their size, so a read past
// it is a fault the sanitizer build reports), yields 0 and fails every read after it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kvhost/bytes/ByteReader.h"

namespace {

using kvhost::bytes::ByteReader;
using kvhost::bytes::U16At;
using kvhost::bytes::U32At;
using kvhost::bytes::U64At;

const std::vector<uint8_t> kBytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B};

TEST(ByteReader, ReadsLittleEndianValuesOneAfterTheOther)
{
    ByteReader reader(kBytes);
    EXPECT_EQ(reader.U8(), 0x01u);
    EXPECT_EQ(reader.U16(), 0x0302u);
    EXPECT_EQ(reader.U64(), 0x0B0A090807060504u);
    EXPECT_TRUE(reader.Ok());
    EXPECT_EQ(reader.Offset(), kBytes.size());
    EXPECT_EQ(U32At(kBytes, 7), 0x0B0A0908u);
}

TEST(ByteReader, AReadThatDoesNotFitFailsAndSoDoesEveryReadAfterIt)
{
    ByteReader reader(kBytes, 8);
    EXPECT_EQ(reader.U32(), 0u);  // 3 bytes left
    EXPECT_FALSE(reader.Ok());
    EXPECT_EQ(reader.Offset(), 8u);
    EXPECT_EQ(reader.U8(), 0u);  // it would fit, but the run of reads has failed
    EXPECT_FALSE(reader.Ok());
}

TEST(ByteReader, OffsetsAndLengthsOutsideTheBytesReadNothing)
{
    struct Case {
        uint64_t at;
        const char* what;
    };
    // A value at each offset: at the end, astride it, far past it, where offset plus
    // width wraps around.
    const Case cases[] = {{kBytes.size(), "at the end"},
                          {kBytes.size() - 1, "astride the end"},
                          {kBytes.size() + 1000, "past the end"},
                          {UINT64_MAX - 1, "where the sum wraps"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(U16At(kBytes, c.at), 0u);
        EXPECT_EQ(U32At(kBytes, c.at), 0u);
        EXPECT_EQ(U64At(kBytes, c.at), 0u);
        ByteReader skipped(kBytes, 2);
        EXPECT_FALSE(skipped.Skip(c.at).Ok());
    }
    EXPECT_EQ(U16At({}, 0), 0u);
}

TEST(ByteReader, SkippingToTheEndLeavesNothingToRead)
{
    ByteReader reader(kBytes);
    EXPECT_TRUE(reader.Skip(kBytes.size()).Ok());
    EXPECT_EQ(reader.U8(), 0u);
    EXPECT_FALSE(reader.Ok());
}

} // namespace
