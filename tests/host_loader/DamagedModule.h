// A damaged copy of the add-on file, which the loader must refuse with "<file>: <fault>"
// before the system's loader maps it: the cases of each module format are in
// ModuleFileCheckTest_elf.cpp and ModuleFileCheckTest_win32.cpp, the test in
// ModuleFileCheckTest.cpp.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>
#include "TemporaryFolder.h"

namespace loadertest {

using Bytes = std::vector<char>;

constexpr char kModuleFile[] = MIRELO_BINARY_DIR "/mirelo/Mirelo.kvx";

inline Bytes ModuleBytes()
{
    std::ifstream in(kModuleFile, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline std::string WriteModule(const std::string& name, const Bytes& bytes)
{
    // A folder of its own, also beside another run of the suite.
    const std::string path = kvtest::NewTemporaryFolder("loader_" + name + "-") + "/Mirelo.kvx";
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
}

struct Damage {
    const char* what;
    std::function<void(Bytes&)> apply;
    const char* fault;  // part of the message after "<file>: "
};

inline void PrintTo(const Damage& damage, std::ostream* out)
{
    *out << damage.what;
}

inline std::function<void(Bytes&)> CutTo(size_t length)
{
    return [length](Bytes& bytes) { bytes.resize(length); };
}

inline std::string DamageName(const ::testing::TestParamInfo<Damage>& param)
{
    return param.param.what;
}

class DamagedModule : public ::testing::TestWithParam<Damage> {};

} // namespace loadertest
