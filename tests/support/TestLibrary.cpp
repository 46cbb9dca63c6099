#include "TestLibrary.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace kvtest {

namespace fs = std::filesystem;

TestLibrary::TestLibrary()
{
    std::string pattern = (fs::temp_directory_path() / "kvtest-library-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder from " + pattern);
    folder_ = pattern;
}

TestLibrary::~TestLibrary()
{
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

std::string TestLibrary::PathOf(const std::string& relativePath) const
{
    return (fs::path(folder_) / relativePath).lexically_normal().string();
}

std::string TestLibrary::Add(const PartSpec& part)
{
    return AddBytes(part.RelativePath(), kvhost::WriteLibPartFile(part.Build()));
}

std::string TestLibrary::AddBytes(const std::string& relativePath, const std::vector<uint8_t>& bytes)
{
    std::string path = PathOf(relativePath);
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
    return path;
}

} // namespace kvtest
