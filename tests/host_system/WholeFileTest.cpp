// Reading a file's start or all of it, and writing a file in place: what is read and
// written, and how a refusal is worded.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "kvhost/system/FileSystem.h"
#include "kvplatform/IO.h"

namespace kvhost {
namespace {

// The limit caps the bytes, not the reported size: with limit 4 the reader gets "0123" but still
// learns 10, so it can tell a cut read from a whole one. Limit 0 succeeds with no bytes, and
// UINT64_MAX stops at the file's end.
TEST(WholeFile, AStartReadTakesAtMostItsLimitAndTellsTheWholeSize)
{
    TempFolder dir;
    dir.Write("zehn", "0123456789");
    struct Case {
        uint64_t limit;
        std::string read;
    } cases[] = {{0, ""}, {4, "0123"}, {10, "0123456789"}, {UINT64_MAX, "0123456789"}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        uint64_t size = 0;
        std::string error;
        ASSERT_TRUE(ReadFileStart(dir / "zehn", c.limit, &bytes, &size, &error)) << error;
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.read) << c.limit;
        EXPECT_EQ(size, 10u) << c.limit;
    }
}

// The reader judges the start and says how far to read on, on the file still open.
TEST(WholeFile, AStartReadReadsOnAsFarAsItsReaderAsks)
{
    TempFolder dir;
    dir.Write("zehn", "0123456789");
    // The answer counts from the file's start, not from the bytes already read: after 4 bytes, 7
    // gives "0123456", three more. An answer of 0 or 4 takes nothing away from the start.
    struct Case {
        uint64_t readOn;
        std::string read;
    } cases[] = {{0, "0123"}, {4, "0123"}, {7, "0123456"}, {UINT64_MAX, "0123456789"}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        std::string error, seen;
        uint64_t seenSize = 0;
        const auto readOn = [&](const std::vector<uint8_t>& start, uint64_t size) {
            seen.assign(start.begin(), start.end());
            seenSize = size;
            return c.readOn;
        };
        ASSERT_TRUE(ReadFileStart(dir / "zehn", 4, &bytes, nullptr, &error, readOn)) << error;
        EXPECT_EQ(seen, "0123") << c.readOn;
        EXPECT_EQ(seenSize, 10u) << c.readOn;
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.read) << c.readOn;
    }
}

TEST(WholeFile, AReadThatCannotOpenNamesTheFileAndTheReason)
{
    TempFolder dir;
    std::filesystem::create_directory(IO::PathFromUtf8(dir / "Ordner"));
    struct Case {
        const char* name;
        const char* reason;
    } cases[] = {
        {"fehlt", "No such file or directory"},
        {"Ordner", "Is a directory"},
    };
    for (const Case& c : cases) {
        // One byte is put in beforehand so that a cleared or partly filled vector would show after
        // the refusal.
        std::vector<uint8_t> bytes{1};
        std::string error;
        EXPECT_FALSE(ReadWholeFile(dir / c.name, &bytes, &error)) << c.name;
        EXPECT_EQ(error, dir / c.name + ": cannot open (" + c.reason + ")");
        EXPECT_EQ(bytes, std::vector<uint8_t>{1}) << "a refused read leaves what it was given";
    }
}

TEST(WholeFile, AWriteInPlaceReplacesAllThatWasThereOrNamesWhyItCannot)
{
    TempFolder dir;
    // The old text has 30 characters and the new one 2, so a write that did not cut the file would
    // leave 28 old characters behind "{}".
    dir.Write("Bericht.json", "a longer text than the new one");
    std::string error;
    ASSERT_TRUE(WriteWholeFile(dir / "Bericht.json", {'{', '}'}, &error)) << error;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(dir / "Bericht.json", &bytes, &error)) << error;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "{}");

    // The folder is missing, not just the file: the write creates no folders on the way and
    // reports the path as it was given.
    EXPECT_FALSE(WriteWholeFile(dir / "fehlt/Bericht.json", {'x'}, &error));
    EXPECT_EQ(error, dir / "fehlt/Bericht.json: cannot open (No such file or directory)");
}

} // namespace
} // namespace kvhost
