// The bytes of a file, for tests that compare what is on the disk.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace kvtest {

// Empty when the file cannot be read.
inline std::string FileContents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace kvtest
