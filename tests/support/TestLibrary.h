// A library folder of part files for one test, in a fresh temporary folder that goes
// away with the object. Parts come from a PartSpec, from a part source (the form of
// `korvan part build`), or from a folder of sources such as tests/data/...:
//
//     kvtest::TestLibrary library;
//     library.Add(kvtest::PartSpec("Tisch.qbm").Length("A", 1.6));
//     library.AddSource("Regale/Regal-Container.qbm",
//                       "part Regal-Container\n"
//                       "parent Mirelo-Vorlage\n"
//                       "param coll_name text \"Regale-Sammlung.qbm\"\n");
//     library.AddSourceFolder(std::string(MIRELO_SOURCE_DIR) + "/examples/library");
//     kvtest::TestLibrary copy(kvtest::CopyOf{library.Folder()});  // a private copy
//     kvhost::Host host;
//     host.LoadLibraryFolders({library.Folder()});
//
// A source names its parent and "unid-of" parts by name: the add-on's template
// (Mirelo-Vorlage) and every part added to the library before it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "PartSpec.h"
#include "kvhost/part/PartSourceFolder.h"

namespace kvtest {

// Every file below a folder, by path relative to it ("/" between folders).
using FolderBytes = std::map<std::string, std::vector<uint8_t>>;

// A library folder to copy, file by file and folder by folder, as it is.
struct CopyOf {
    std::string folder;
};

class TestLibrary {
public:
    TestLibrary();
    explicit TestLibrary(const CopyOf& source);
    ~TestLibrary();
    TestLibrary(const TestLibrary&) = delete;
    TestLibrary& operator=(const TestLibrary&) = delete;

    const std::string& Folder() const { return folder_; }
    // The absolute path of a file in the folder.
    std::string PathOf(const std::string& relativePath) const;
    // Every byte of the library as it is on the disk now.
    FolderBytes Files() const;

    // Writes the part file; returns its absolute path.
    std::string Add(const PartSpec& part);
    // Builds a part source into the file; throws with the source's fault.
    std::string AddSource(const std::string& relativePath, const std::string& source);
    // Builds every *.part below `sourceDir` into the folder, keeping the subfolders.
    void AddSourceFolder(const std::string& sourceDir);
    // Writes any bytes, for files the host must refuse.
    std::string AddBytes(const std::string& relativePath, const std::vector<uint8_t>& bytes);

private:
    void Know(const std::string& path, const kvhost::UnID& id);

    std::string folder_;
    std::vector<kvhost::KnownPart> known_;
};

} // namespace kvtest
