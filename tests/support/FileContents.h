// The bytes of a file, for tests that compare what is on the disk.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace kvtest {

// Empty when the file cannot be read. `path` opens as the caller holds it: a std::string
// by its narrow bytes, a std::filesystem::path (from a folder listing) by its own name,
// on Windows the wide one: there its string() is UTF-8, which opens no name outside ASCII.
template <typename Path>
std::string FileContents(const Path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace kvtest
