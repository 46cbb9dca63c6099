#include "services/PartWriting.h"

#include <filesystem>

#include "korvan/sdk/ResultCodes.h"
#include "kvplatform/IO.h"
#include "kvplatform/Texts.h"

namespace kvhost::services {

namespace fs = std::filesystem;
using namespace kvsdk;

bool IsWriteProtectedFile(const std::string& path)
{
    std::error_code ec;
    if (!fs::exists(IO::PathFromUtf8(path), ec))
        return false;
    IO::File file(IO::Location::FromPath(path), IO::File::Fail);
    bool isProtected = false;
    return file.IsWriteProtected(&isProtected) == 0 && isProtected;
}

int32_t WriteLibraryPart(Host& host, const std::string& path, const LibPartFile& file, int32_t* index)
{
    std::string target = NormalPartPath(path);
    std::error_code ec;
    if (fs::is_directory(IO::PathFromUtf8(target), ec) || IsWriteProtectedFile(target))
        return kErrWriteFailed;

    std::vector<uint8_t> bytes = WriteLibPartFile(file);
    LibraryPart part;
    std::string error;
    if (!ReadLibPartFile(bytes, target, &part.file, &error))
        return kErrBadParameter;

    fs::create_directories(IO::PathFromUtf8(target).parent_path(), ec);
    if (!WriteFileAtomically(target, bytes, &error))
        return kErrWriteFailed;

    part.origin = LibraryPart::Origin::File;
    part.path = target;
    part.fileName = CHUtf8ToCp1252(IO::Utf8FromPath(IO::PathFromUtf8(target).filename()));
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
