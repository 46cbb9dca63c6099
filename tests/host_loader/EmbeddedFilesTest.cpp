// Reading embedded files from resource files built here, malformed ones included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kvhost/loader/AddOnLoader.h"
#include "kvplatform/Resources.h"

namespace {

using kvhost::EmbeddedFile;
using kvhost::ReadEmbeddedFiles;
using Bytes = std::vector<uint8_t>;

void PutU16(Bytes& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void PutU32(Bytes& out, uint32_t v)
{
    PutU16(out, uint16_t(v));
    PutU16(out, uint16_t(v >> 16));
}

void Align4(Bytes& out)
{
    while (out.size() % 4 != 0)
        out.push_back(0);
}

// A .res file: the empty leading entry, then resources of a named type.
class ResFile {
public:
    ResFile() { Add("", 0, Bytes()); }

    ResFile& Add(const std::string& type, uint16_t number, const Bytes& data)
    {
        Bytes header;
        if (type.empty()) {
            PutU16(header, 0xFFFF);
            PutU16(header, 0);
        } else {
            for (char c : type)
                PutU16(header, uint16_t(c));
            PutU16(header, 0);
        }
        PutU16(header, 0xFFFF);
        PutU16(header, number);
        Align4(header);
        PutU32(header, 0);                           // data version
        PutU16(header, type.empty() ? 0 : 0x1030);   // memory flags
        PutU16(header, type.empty() ? 0 : 0x0409);   // language
        PutU32(header, 0);                           // version
        PutU32(header, 0);                           // characteristics

        PutU32(bytes_, uint32_t(data.size()));
        PutU32(bytes_, uint32_t(8 + header.size()));
        bytes_.insert(bytes_.end(), header.begin(), header.end());
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        Align4(bytes_);
        return *this;
    }

    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

Bytes Counted(const Bytes& content, uint32_t count)
{
    Bytes out;
    PutU32(out, count);
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

Bytes Counted(const Bytes& content)
{
    return Counted(content, uint32_t(content.size()));
}

Bytes Entry(const std::string& name, uint16_t number)
{
    Bytes entry(262, 0);
    std::memcpy(entry.data(), name.data(), std::min<size_t>(name.size(), 262));
    PutU16(entry, number);
    return entry;
}

Bytes FileList(const std::vector<Bytes>& entries, uint16_t count)
{
    Bytes content;
    PutU16(content, count);
    for (const Bytes& e : entries)
        content.insert(content.end(), e.begin(), e.end());
    return content;
}

const Bytes kTemplate = {'W', 'W', 22, 0, 1, 2, 3};
const Bytes kMacro = {'W', 'W', 22, 0, 9};

// Registers a resource file for the life of the object.
class Registered {
public:
    explicit Registered(const ResFile& resFile) : bytes_(resFile.bytes())
    {
        const RSResFile module{bytes_.data(), uint32_t(bytes_.size()), "embedded files test"};
        id_ = RSAddResFileModule(&module);
    }
    ~Registered() { RSRemoveModule(id_); }
    Registered(const Registered&) = delete;
    Registered& operator=(const Registered&) = delete;
    RSModuleId id() const { return id_; }

private:
    Bytes bytes_;
    RSModuleId id_;
};

TEST(EmbeddedFiles, EveryListedFileIsReadWithItsNameAndNumber)
{
    ResFile resFile;
    resFile.Add("FLDR", 128, Counted(FileList({Entry("Vorlage.qbm", 32500), Entry("Sammlung \xC4.qbm", 7)}, 2)))
        .Add("FILE", 32500, Counted(kTemplate))
        .Add("FILE", 7, Counted(kMacro));
    Registered module(resFile);
    ASSERT_NE(module.id(), kRSNoModule);

    std::vector<EmbeddedFile> files;
    std::string error;
    ASSERT_TRUE(ReadEmbeddedFiles(module.id(), &files, &error)) << error;
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].name, "Vorlage.qbm");
    EXPECT_EQ(files[0].number, 32500);
    EXPECT_EQ(files[0].bytes, kTemplate);
    EXPECT_EQ(files[1].name, "Sammlung \xC4.qbm");
    EXPECT_EQ(files[1].number, 7);
    EXPECT_EQ(files[1].bytes, kMacro);
}

TEST(EmbeddedFiles, AModuleWithoutAListHasNoFiles)
{
    ResFile resFile;
    resFile.Add("FILE", 32500, Counted(kTemplate));
    Registered module(resFile);
    std::vector<EmbeddedFile> files{EmbeddedFile{}};
    std::string error;
    EXPECT_TRUE(ReadEmbeddedFiles(module.id(), &files, &error)) << error;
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
    ResFile resFile;
    resFile.Add("FLDR", 128, m.list);
    if (!m.file.empty())
        resFile.Add("FILE", 32500, m.file);
    Registered module(resFile);
    ASSERT_NE(module.id(), kRSNoModule);

    std::vector<EmbeddedFile> files;
    std::string error;
    EXPECT_FALSE(ReadEmbeddedFiles(module.id(), &files, &error));
    EXPECT_TRUE(files.empty());
    EXPECT_NE(error.find(m.reason), std::string::npos) << error;
}

const Bytes kGoodList = Counted(FileList({Entry("Vorlage.qbm", 32500)}, 1));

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
