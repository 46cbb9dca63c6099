// A library part file is read header first: a file that is no part, or larger than any
// part, is refused before the rest is read, and one that does not fit the memory left
// is refused on its own; the rest of the library loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FailingNew.h"
#include "TempFolder.h"
#include "TemplateBytes.h"
#include "kvhost/library/LoadedLibrary.h"
#include "kvhost/part/LibPartFile.h"
#include "kvhost/session/RunOptions.h"

namespace kvhost {
namespace {

// `head` followed by zero bytes up to `size`, without writing them (a sparse file).
std::string WriteSparse(const TempFolder& folder, const std::string& name, const std::vector<uint8_t>& head,
                        uint64_t size)
{
    const std::string path = folder / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(head.data()),
                                                std::streamsize(head.size()));
    std::filesystem::resize_file(path, size);
    return path;
}

struct OversizedFile {
    const char* what;
    bool partHeader;  // begins as the template does
    uint64_t size;
    std::string fault;
};

void PrintTo(const OversizedFile& file, std::ostream* out)
{
    *out << file.what;
}

class HugeFiles : public ::testing::TestWithParam<OversizedFile> {};

TEST_P(HugeFiles, AreRefusedFromTheirHeader)
{
    const OversizedFile& file = GetParam();
    TempFolder folder;
    const std::vector<uint8_t> head = file.partHeader ? TemplateBytes() : std::vector<uint8_t>(16, 'x');
    const std::string path = WriteSparse(folder, "Riesig.qbm", head, file.size);

    LibPartFile part;
    std::string error;
    EXPECT_FALSE(ReadLibPartFile(path, &part, &error));
    EXPECT_EQ(error, path + ": " + file.fault);
}

INSTANTIATE_TEST_SUITE_P(
    LibPartFile, HugeFiles,
    ::testing::Values(
        OversizedFile{"OneByteOverTheLimit", true, kLargestPartFile + 1,
                      "268435457 bytes, more than the 268435456 bytes a library part file may take"},
        // A 32-bit host could not even hold it.
        OversizedFile{"TwoGiB", true, uint64_t(2) << 30,
                      "2147483648 bytes, more than the 268435456 bytes a library part file may take"},
        OversizedFile{"OneGiBOfSomethingElse", false, uint64_t(1) << 30,
                      "wrong byte-order mark: the file does not begin with \"WW\""}),
    [](const ::testing::TestParamInfo<OversizedFile>& param) { return std::string(param.param.what); });

TEST(LibPartFile, TheRunCommandsHelpStatesTheLimit)
{
    EXPECT_NE(RunUsage().find("a part file larger than " + std::to_string(kLargestPartFile >> 20) + " MiB is refused"),
              std::string::npos)
        << RunUsage();
}

TEST(LibPartFile, APartFileIsReadWholeAfterItsHeader)
{
    TempFolder folder;
    const std::vector<uint8_t> bytes = TemplateBytes();
    const std::string path = WriteSparse(folder, "Mirelo-Vorlage.qbm", bytes, bytes.size() + 4096);
    LibPartFile part;
    std::string error;
    EXPECT_TRUE(ReadLibPartFile(path, &part, &error)) << error;
    EXPECT_EQ(EncodeLibPartFile(part).size(), bytes.size());  // the bytes after its sections are not kept
}

TEST(LibraryLoad, AHugeFileAndOneThatDoesNotFitTheMemoryAreRefusedAndTheRestLoads)
{
    TempFolder folder;
    const std::vector<uint8_t> bytes = TemplateBytes();
    WriteSparse(folder, "A-Vorlage.qbm", bytes, bytes.size());
    const std::string huge = WriteSparse(folder, "B-Riesig.qbm", bytes, uint64_t(2) << 30);
    const std::string large = WriteSparse(folder, "C-Gross.qbm", bytes, 8u << 20);

    LoadedLibrary library;
    std::vector<std::string> problems;
    {
        // Blocks of a megabyte and more cannot be had, as in a 32-bit host whose
        // address space is spent.
        const CStandardAllocationsFail noLargeBlocks(0, 1u << 20);
        library.LoadFolders({folder.path()}, &problems);
    }
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0], huge + ": 2147483648 bytes, more than the 268435456 bytes a library part file may take");
    EXPECT_EQ(problems[1], large + ": not enough memory to read its 8388608 bytes");
    EXPECT_EQ(library.Count(), 1);
    ASSERT_NE(library.Get(1), nullptr);
    EXPECT_EQ(library.Get(1)->fileName, "A-Vorlage.qbm");
}

} // namespace
} // namespace kvhost
