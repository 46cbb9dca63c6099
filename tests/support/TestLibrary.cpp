/*
 * Keeps two things in step: the part files in a temporary folder and known_, the list of part
 * names and ids. Add, AddSource and AddSourceFolder write files first and then record them through
 * Know, and a source resolves the parts it names against that list, so parents must be added
 * before their children. AddBytes on its own records nothing. Failures to write or build are
 * thrown as exceptions, which ends the test.
 */
#include "TestLibrary.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "TemplatePart.h"
#include "TemporaryFolder.h"
#include "kvhost/system/FileSystem.h"
#include "kvplatform/IO.h"
#include "kvhost/part/PartSource.h"

namespace kvtest {

namespace fs = std::filesystem;

TestLibrary::TestLibrary() : known_{{"Mirelo-Vorlage", TemplateUnID()}}
{
    folder_ = NewTemporaryFolder("kvtest-library-");
    if (folder_.empty())
        throw std::runtime_error("cannot make a temporary folder");
}

// The delegated constructor completes the object, so the destructor still removes the folder if a
// copy below throws. The copied parts are not entered in known_, which holds just the template at
// this point.
TestLibrary::TestLibrary(const CopyOf& source) : TestLibrary()
{
    // Entry by entry into the new folder: copying a folder onto an existing one fails
    // with the MinGW runtime.
    for (const fs::directory_entry& entry : fs::directory_iterator(IO::PathFromUtf8(source.folder)))
        fs::copy(entry.path(), IO::PathFromUtf8(folder_) / entry.path().filename(), fs::copy_options::recursive);
}

TestLibrary::~TestLibrary()
{
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(IO::PathFromUtf8(folder_), ec);
}

std::string TestLibrary::PathOf(const std::string& relativePath) const
{
    // Normalised as text, so the file need not exist yet: "Regale/../Tisch.qbm" gives Tisch.qbm
    // directly in the folder.
    return IO::Utf8FromPath((IO::PathFromUtf8(folder_) / IO::PathFromUtf8(relativePath)).lexically_normal());
}

FolderBytes TestLibrary::Files() const
{
    FolderBytes files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder_)) {
        // Folders themselves are passed over, so an empty one leaves no trace in the result.
        if (!entry.is_regular_file())
            continue;
        std::vector<uint8_t> bytes;
        std::string error;
        if (!kvhost::ReadWholeFile(entry.path().string(), &bytes, &error))
            throw std::runtime_error(error);
        files[entry.path().lexically_relative(folder_).generic_string()] = std::move(bytes);
    }
    return files;
}

void TestLibrary::Know(const std::string& path, const kvhost::UnID& id)
{
    // Parts are known by file name without folder or extension: "Regale/Regal-Container.qbm"
    // becomes "Regal-Container".
    known_.push_back(kvhost::KnownPart{IO::Utf8FromPath(IO::PathFromUtf8(path).stem()), id});
}

std::string TestLibrary::Add(const PartSpec& part)
{
    std::string path = AddBytes(part.RelativePath(), kvhost::EncodeLibPartFile(part.Build()));
    Know(path, part.Id());
    return path;
}

std::string TestLibrary::AddSource(const std::string& relativePath, const std::string& source)
{
    kvhost::LibPartFile part;
    std::string name, error;
    auto resolve = [&](const std::string& wanted, kvhost::UnID* id) { return kvhost::FindKnownPart(known_, wanted, id); };
    // The part is recorded only after it is parsed and written, so a source cannot refer to itself
    // by name.
    if (!kvhost::ParsePartSource(source, relativePath, resolve, &part, &name, &error))
        throw std::runtime_error(error);
    std::string path = AddBytes(relativePath, kvhost::EncodeLibPartFile(part));
    Know(path, part.unID);
    return path;
}

void TestLibrary::AddSourceFolder(const std::string& sourceDir)
{
    std::vector<std::string> written;
    std::string error;
    if (!kvhost::BuildSourceFolder(sourceDir, folder_, known_, &written, &error))
        throw std::runtime_error(error);
    // The builder reports only paths, so each file is read back for the id that later sources
    // need.
    for (const std::string& path : written) {
        kvhost::LibPartFile part;
        std::vector<uint8_t> bytes;
        if (kvhost::ReadWholeFile(path, &bytes, &error) && kvhost::DecodeLibPartFile(bytes, path, &part, &error))
            Know(path, part.unID);
    }
}

std::string TestLibrary::AddBytes(const std::string& relativePath, const std::vector<uint8_t>& bytes)
{
    std::string path = PathOf(relativePath);
    fs::create_directories(IO::PathFromUtf8(path).parent_path());
    std::ofstream out(IO::PathFromUtf8(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A stream that failed to open stays failed through write, so this check covers both steps.
    if (!out)
        throw std::runtime_error("cannot write " + path);
    return path;
}

} // namespace kvtest
