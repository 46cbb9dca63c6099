// A library folder of part files for one test, in a fresh temporary folder that goes
// away with the object.
//
//     kvtest::TestLibrary library;
//     library.Add(kvtest::PartSpec("Tisch.qbm").Length("A", 1.6));
//     kvhost::Host host;
//     host.LoadLibraryFolders({library.Folder()});
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PartSpec.h"

namespace kvtest {

class TestLibrary {
public:
    TestLibrary();
    ~TestLibrary();
    TestLibrary(const TestLibrary&) = delete;
    TestLibrary& operator=(const TestLibrary&) = delete;

    const std::string& Folder() const { return folder_; }
    // The absolute path of a file in the folder.
    std::string PathOf(const std::string& relativePath) const;

    // Writes the part file; returns its absolute path.
    std::string Add(const PartSpec& part);
    // Writes any bytes, for files the host must refuse.
    std::string AddBytes(const std::string& relativePath, const std::vector<uint8_t>& bytes);

private:
    std::string folder_;
};

} // namespace kvtest
