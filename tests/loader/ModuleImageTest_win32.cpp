// The add-on file's PE image is checked before the system's loader maps it: a truncated
// or damaged Mirelo.kvx is refused with "<file>: <fault>".
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "kvhost/loader/AddOnLoader.h"

namespace {

using kvhost::LoadedAddOn;
using Bytes = std::vector<char>;

// The macro must expand to a string literal, since it is joined with the path by literal
// concatenation.
constexpr char kModuleFile[] = MIRELO_BINARY_DIR "/mirelo/Mirelo.kvx";

// Reads the stream to its end. A file that cannot be opened gives an empty vector, which the size
// check in the test below turns into a failure.
Bytes ModuleBytes()
{
    std::ifstream in(kModuleFile, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The result points into `bytes`, so it holds only until the vector is resized. The DOS header is
// copied out just to read e_lfanew, the offset of the PE headers.
IMAGE_NT_HEADERS32* Headers(Bytes& bytes)
{
    IMAGE_DOS_HEADER dos;
    std::memcpy(&dos, bytes.data(), sizeof dos);
    return reinterpret_cast<IMAGE_NT_HEADERS32*>(bytes.data() + dos.e_lfanew);
}

struct Damage {
    const char* what;
    std::function<void(Bytes&)> apply;
    const char* fault;  // part of the message after "<file>: "
};

void PrintTo(const Damage& damage, std::ostream* out)
{
    *out << damage.what;
}

class DamagedModule : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedModule, IsRefusedWithTheFileAndItsFault)
{
    Bytes bytes = ModuleBytes();
    // CutTo uses resize, which would pad a file shorter than the cut with zeros instead of cutting
    // it.
    ASSERT_GT(bytes.size(), 100000u);
    GetParam().apply(bytes);
    const std::string path = ::testing::TempDir() + "loader_" + GetParam().what + ".kvx";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Open reads it.
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));

    std::string error;
    EXPECT_EQ(LoadedAddOn::Open(path, &error), nullptr);
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().fault), std::string::npos) << error;
}

auto CutTo(size_t length)
{
    return [length](Bytes& bytes) { bytes.resize(length); };
}

// `what` becomes the test's name and part of the file name, so it must be unique and made of
// letters, digits or underscores. IMAGE_FILE_MACHINE_AMD64 is 0x8664, hence 34404.
INSTANTIATE_TEST_SUITE_P(
    Loader, DamagedModule,
    ::testing::Values(
        Damage{"Empty", CutTo(0), "not a loadable module"},
        Damage{"NoMark", [](Bytes& b) { b[0] = 'X'; }, "not a loadable module: it does not begin with the PE mark"},
        Damage{"CutInTheHeader", CutTo(40), "truncated: 40 bytes, the DOS header alone takes 64"},
        Damage{"CutBeforeTheSections", CutTo(600), "lies outside the file of 600 bytes"},
        Damage{"CutAt100000", CutTo(100000), "lies outside the file of 100000 bytes"},
        Damage{"OtherMachine", [](Bytes& b) { Headers(b)->FileHeader.Machine = IMAGE_FILE_MACHINE_AMD64; },
               "built for machine 34404"},
        Damage{"NotADll", [](Bytes& b) { Headers(b)->FileHeader.Characteristics &= ~IMAGE_FILE_DLL; }, "not a DLL"}),
    [](const ::testing::TestParamInfo<Damage>& param) { return std::string(param.param.what); });

} // namespace
