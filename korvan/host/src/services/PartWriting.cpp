#include "services/PartWriting.h"

#include <filesystem>

#include "korvan/sdk/ResultCodes.h"
#include "kvhost/library/LibraryPart.h"
#include "kvhost/library/WritePlace.h"
#include "kvplatform/IO.h"
#include "kvplatform/Texts.h"

namespace kvhost::services {

namespace fs = std::filesystem;
using namespace kvsdk;

bool IsWriteProtectedFile(const std::string& path)
{
    std::error_code ec;
    if (!fs::exists(IO::PathFromUtf8(path), ec)) {
        // The folder that would take it, or the nearest above it that exists.
        fs::path folder = IO::PathFromUtf8(path).parent_path();
        while (!fs::exists(folder, ec) && folder.has_relative_path())
            folder = folder.parent_path();
        return !IO::IsFolderWriteable(IO::Location::FromPath(IO::Utf8FromPath(folder)));
    }
    IO::File file(IO::Location::FromPath(path), IO::File::Fail);
    bool isProtected = false;
    return file.IsWriteProtected(&isProtected) == 0 && isProtected;
}

namespace {

// Creates `folder` and whatever is missing above it; `created` lists the folders made,
// the deepest first.
void CreateFolders(const fs::path& folder, std::vector<fs::path>* created)
{
    std::error_code ec;
    for (fs::path missing = folder; !missing.empty() && !fs::exists(missing, ec); missing = missing.parent_path()) {
        created->push_back(missing);
        if (missing == missing.parent_path())
            break;
    }
    fs::create_directories(folder, ec);
}

void RemoveFolders(const std::vector<fs::path>& created)
{
    std::error_code ec;
    for (const fs::path& folder : created)
        fs::remove(folder, ec);  // only while empty
}

} // namespace

int32_t RefuseWrite(Host& host, const std::string& message, int32_t code)
{
    host.Journal().refusals.push_back(WriteRefused{host.Journal().NextSequence(), host.Services().CurrentSlot(), message});
    return code;
}

int32_t WriteLibraryPart(Host& host, const std::string& path, const LibPartFile& file, int32_t* index)
{
    const std::string refusal = host.WriteRefusal();
    if (!refusal.empty())
        return RefuseWrite(host, NormalPartPath(path) + ": " + refusal, kErrWriteFailed);
    WritePlace place;
    std::string error;
    if (!FindWritePlace(host.Library().Folders(), path, &place, &error))
        return RefuseWrite(host, error, kErrWriteFailed);
    std::error_code ec;
    if (fs::is_directory(IO::PathFromUtf8(place.filePath), ec))
        return RefuseWrite(host, place.filePath + ": is a folder", kErrWriteFailed);
    if (IsWriteProtectedFile(place.filePath))
        return RefuseWrite(host, place.filePath + ": write-protected", kErrWriteFailed);

    std::vector<uint8_t> bytes = WriteLibPartFile(file);
    LibraryPart part;
    if (!ReadLibPartFile(bytes, place.filePath, &part.file, &error))
        return RefuseWrite(host, error, kErrBadParameter);

    std::vector<fs::path> createdFolders;
    CreateFolders(IO::PathFromUtf8(place.filePath).parent_path(), &createdFolders);
    if (!WriteFileAtomically(place.filePath, bytes, &error)) {
        RemoveFolders(createdFolders);
        return RefuseWrite(host, error, kErrWriteFailed);
    }

    part.origin = LibraryPart::Origin::File;
    part.path = place.libraryPath;
    part.fileName = CHUtf8ToCp1252(IO::Utf8FromPath(IO::PathFromUtf8(place.libraryPath).filename()));
    bool added = false;
    int32_t written = host.Library().Put(std::move(part), &added);
    const LibraryPart* stored = host.Library().Get(written);
    host.Journal().writes.push_back(
        PartWritten{host.Journal().NextSequence(), written, added, host.Services().CurrentSlot(), stored->fileName, stored->path});
    if (index)
        *index = written;
    host.NotifyPartWritten(written);
    return kNoError;
}

} // namespace kvhost::services

namespace kvhost::services {

std::string PartPathOf(const Host& host, const IO::Location* location)
{
    if (location == nullptr || location->IsEmpty())
        return std::string();
    fs::path path = IO::PathFromUtf8(location->GetPath());
    if (path.is_relative() && !host.Library().Folders().empty())
        path = IO::PathFromUtf8(host.Library().Folders().front()) / path;
    return NormalPartPath(IO::Utf8FromPath(path));
}

} // namespace kvhost::services
