// Reading embedded files from resource files built here, malformed ones included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kvhost/loader/AddOnLoader.h"
#include "ResFileBuilder.h"
#include "kvplatform/Resources.h"

namespace {

using kvhost::EmbeddedFile;
using kvhost::ReadEmbeddedFiles;
using Bytes = std::vector<uint8_t>;
using kvtest::ResFileBuilder;
using kvtest::ScopedModule;

// Checks ReadEmbeddedFiles against resource data laid out by hand: Entry makes one list record,
// FileList puts a 16-bit count before the records, and Counted puts a 32-bit length before the
// whole. Count and length can be given apart from the contents, so a test can make them disagree
// with the bytes. ResFileBuilder gathers the resources, and ScopedModule turns them into a module
// whose id goes to the reader. The list is FLDR 128, and the number in a record is the id of the
// FILE resource with that file's contents.
Bytes Counted(const Bytes& content, uint32_t count)
{
    Bytes out;
    ResFileBuilder::PutU32(out, count);
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

Bytes Counted(const Bytes& content)
{
    return Counted(content, uint32_t(content.size()));
}

// A record takes 264 bytes: a name field of 262 bytes filled up with zeros, then the 16-bit
// number. A name of 262 bytes or more leaves no zero to end it, which the NameNotEnded case relies
// on.
Bytes Entry(const std::string& name, uint16_t number)
{
    Bytes entry(262, 0);
    std::memcpy(entry.data(), name.data(), std::min<size_t>(name.size(), 262));
    ResFileBuilder::PutU16(entry, number);
    return entry;
}

Bytes FileList(const std::vector<Bytes>& entries, uint16_t count)
{
    Bytes content;
    ResFileBuilder::PutU16(content, count);
    for (const Bytes& e : entries)
        content.insert(content.end(), e.begin(), e.end());
    return content;
}

const Bytes kTemplate = {'W', 'W', 22, 0, 1, 2, 3};
const Bytes kMacro = {'W', 'W', 22, 0, 9};

TEST(EmbeddedFiles, EveryListedFileIsReadWithItsNameAndNumber)
{
    ResFileBuilder resFile;
    resFile.Add("FLDR", 128, kRSLangEnUS, Counted(FileList({Entry("Vorlage.qbm", 32500), Entry("Sammlung \xC4.qbm", 7)}, 2)))
        .Add("FILE", 32500, kRSLangEnUS, Counted(kTemplate))
        .Add("FILE", 7, kRSLangEnUS, Counted(kMacro));
    const ScopedModule module(resFile.Bytes(), "embedded files test");
    ASSERT_NE(module.Id(), kRSNoModule);

    std::vector<EmbeddedFile> files;
    std::string error;
    ASSERT_TRUE(ReadEmbeddedFiles(module.Id(), &files, &error)) << error;
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].name, "Vorlage.qbm");
    EXPECT_EQ(files[0].number, 32500);
    EXPECT_EQ(files[0].bytes, kTemplate);
    // The byte 0xC4 lies outside ASCII and must come back as it was stored, without conversion.
    EXPECT_EQ(files[1].name, "Sammlung \xC4.qbm");
    EXPECT_EQ(files[1].number, 7);
    EXPECT_EQ(files[1].bytes, kMacro);
}

TEST(EmbeddedFiles, AModuleWithoutAListHasNoFiles)
{
    ResFileBuilder resFile;
    resFile.Add("FILE", 32500, kRSLangEnUS, Counted(kTemplate));
    const ScopedModule module(resFile.Bytes(), "embedded files test");
    // Starts with one element, so that the empty result shows the reader clearing what the vector
    // held before.
    std::vector<EmbeddedFile> files{EmbeddedFile{}};
    std::string error;
    EXPECT_TRUE(ReadEmbeddedFiles(module.Id(), &files, &error)) << error;
    EXPECT_TRUE(files.empty());
    EXPECT_TRUE(ReadEmbeddedFiles(kRSNoModule, &files, &error)) << error;
}

struct Malformed {
    const char* what;
    Bytes list;          // FLDR 128
    Bytes file;          // FILE 32500; empty: none
    const char* reason;  // part of the message
};

void PrintTo(const Malformed& m, std::ostream* out)
{
    *out << m.what;
}

class MalformedFiles : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedFiles, AreRefusedWithAMessage)
{
    const Malformed& m = GetParam();
    ResFileBuilder resFile;
    resFile.Add("FLDR", 128, kRSLangEnUS, m.list);
    if (!m.file.empty())
        resFile.Add("FILE", 32500, kRSLangEnUS, m.file);
    const ScopedModule module(resFile.Bytes(), "embedded files test");
    // The reader answers kRSNoModule with success and no files, so a module that was not set up
    // has to stop the test here.
    ASSERT_NE(module.Id(), kRSNoModule);

    std::vector<EmbeddedFile> files;
    std::string error;
    EXPECT_FALSE(ReadEmbeddedFiles(module.Id(), &files, &error));
    EXPECT_TRUE(files.empty());
    EXPECT_NE(error.find(m.reason), std::string::npos) << error;
}

const Bytes kGoodList = Counted(FileList({Entry("Vorlage.qbm", 32500)}, 1));

// The list with one entry holds 2 + 264 = 266 bytes, so a length of 300 overruns it; a count of 2
// would need 2 + 2 * 264 = 530. The template has 7 bytes against the 1184 announced. The contents
// {1, 0} and {4, 0, 0} are shorter than the four-byte length itself.
INSTANTIATE_TEST_SUITE_P(
    Loader, MalformedFiles,
    ::testing::Values(
        Malformed{"ListTooShortForItsCount", Bytes{1, 0}, Counted(kTemplate), "too short"},
        Malformed{"CountBeyondTheList", Counted(FileList({Entry("Vorlage.qbm", 32500)}, 1), 300),
                  Counted(kTemplate), "announces 300 bytes but holds 266"},
        Malformed{"NoEntryCount", Counted(Bytes{1}), Counted(kTemplate), "no entry count"},
        Malformed{"MoreEntriesThanBytes", Counted(FileList({Entry("Vorlage.qbm", 32500)}, 2)),
                  Counted(kTemplate), "lists 2 files but holds 1"},
        Malformed{"NameNotEnded", Counted(FileList({Entry(std::string(262, 'n'), 32500)}, 1)),
                  Counted(kTemplate), "not ended"},
        Malformed{"FileMissing", kGoodList, Bytes(), "FILE 32500 (\"Vorlage.qbm\") is missing"},
        Malformed{"FileLengthBeyondTheFile", kGoodList, Counted(kTemplate, 1184),
                  "announces 1184 bytes but holds 7"},
        Malformed{"FileShorterThanItsLength", kGoodList, Bytes{4, 0, 0}, "too short"}),
    [](const ::testing::TestParamInfo<Malformed>& param) { return std::string(param.param.what); });

} // namespace
