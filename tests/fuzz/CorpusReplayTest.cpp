// Every file of fuzz/corpus/<target>/ through its target's entry function, the one the
// fuzzer drives: the seeds, and every input that once found a fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "FuzzTarget.h"

namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = MIRELO_FUZZ_CORPUS;

struct CorpusFile {
    std::string target;
    fs::path path;
    mirelo::fuzz::Entry entry;
};

// GoogleTest finds this by argument-dependent lookup and prints the target and file name for a
// parameter, in place of a dump of its bytes.
void PrintTo(const CorpusFile& file, std::ostream* out)
{
    *out << file.target << "/" << file.path.filename().string();
}

// Returns the regular files directly inside the folder. A folder that cannot be opened yields an
// empty list, because the error code overload gives an end iterator and does not throw.
std::vector<fs::path> FilesOf(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    // Directory order is unspecified. Sorting keeps the index that TestName appends the same from
    // run to run.
    std::sort(files.begin(), files.end());
    return files;
}

// Runs while the parameterized tests are being registered, before any test body. A target without
// files simply adds no tests here; the CorpusFolders test reports it.
std::vector<CorpusFile> AllCorpusFiles()
{
    std::vector<CorpusFile> files;
    for (const mirelo::fuzz::Target& target : mirelo::fuzz::Targets())
        for (const fs::path& path : FilesOf(kCorpus / target.name))
            files.push_back({target.name, path, target.entry});
    return files;
}

// GoogleTest accepts letters, digits and underscores in a name and requires it to be unique. Files
// "a-b" and "a.b" of one target both become "a_b", so the index at the end keeps them apart.
std::string TestName(const ::testing::TestParamInfo<CorpusFile>& param)
{
    std::string name = param.param.target + "_" + param.param.path.filename().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name + "_" + std::to_string(param.index);
}

class CorpusReplay : public ::testing::TestWithParam<CorpusFile> {};

TEST_P(CorpusReplay, RunsWithoutFault)
{
    std::ifstream in(GetParam().path, std::ios::binary);
    ASSERT_TRUE(in) << GetParam().path;
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A block of exactly the input's size, as the fuzzer hands it over, so the
    // sanitizer sees any read past its end.
    const auto input = std::make_unique<uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), input.get());
    // An entry function returns 0 for an input it has handled. An empty file is a valid case too:
    // the pointer then has no readable byte behind it and the size is 0.
    EXPECT_EQ(GetParam().entry(input.get(), bytes.size()), 0);
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusReplay, ::testing::ValuesIn(AllCorpusFiles()), TestName);

// Checks both directions, since a misspelt folder name would otherwise go unnoticed: its files
// would match no target and no replay test would be made for them.
TEST(CorpusFolders, EveryTargetHasSeedsAndEveryFolderATarget)
{
    std::set<std::string> targets;
    for (const mirelo::fuzz::Target& target : mirelo::fuzz::Targets()) {
        targets.insert(target.name);
        EXPECT_FALSE(FilesOf(kCorpus / target.name).empty()) << "no seeds for " << target.name;
    }
    // This iterator takes no error code, so a missing corpus folder throws and fails the test
    // where FilesOf would report an empty list.
    for (const fs::directory_entry& entry : fs::directory_iterator(kCorpus)) {
        if (entry.is_directory()) {
            EXPECT_TRUE(targets.count(entry.path().filename().string()))
                << "corpus folder without a target: " << entry.path();
        }
    }
}

} // namespace
