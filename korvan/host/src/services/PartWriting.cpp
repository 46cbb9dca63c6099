#include "services/PartWriting.h"

#include <optional>

#include "korvan/sdk/ResultCodes.h"
#include "kvhost/library/LibraryPart.h"
#include "kvhost/library/WritePlace.h"
#include "kvhost/system/FileStamp.h"
#include "kvhost/system/FileSystem.h"
#include "kvhost/system/Folders.h"
#include "kvplatform/IO.h"
#include "kvplatform/Texts.h"

namespace kvhost::services {

using namespace kvsdk;

bool IsWriteProtectedFile(const std::string& path)
{
    if (!Exists(IO::PathFromUtf8(path))) {
        // The folder that would take it, or the nearest above it that exists.
        Path folder = IO::PathFromUtf8(path).parent_path();
        while (!Exists(folder) && folder.has_relative_path())
            folder = folder.parent_path();
        return !IO::IsFolderWriteable(IO::Location::FromPath(IO::Utf8FromPath(folder)));
    }
    IO::File file(IO::Location::FromPath(path), IO::File::Fail);
    bool isProtected = false;
    return file.IsWriteProtected(&isProtected) == 0 && isProtected;
}

int32_t RefuseWrite(Host& host, const std::string& message, int32_t code)
{
    host.Journal().refusals.push_back(WriteRefused{host.Journal().NextSequence(), host.Services().CurrentSlot(), message});
    return code;
}

namespace {

bool HeldAt(Host& host, const std::string& libraryPath)
{
    const LibraryPart* held = host.Transaction().HeldOld();
    // A write refused before its place was found has an empty libraryPath; that matches no hold,
    // so the held part stays.
    return held != nullptr && !libraryPath.empty() && held->path == libraryPath;
}

// The part the session read from the file at `libraryPath`: the old part of a held
// 'SAVE' there, whose file still holds it, else the loaded one; null for none.
const LibraryPart* ReadFrom(Host& host, const std::string& libraryPath)
{
    if (HeldAt(host, libraryPath))
        return host.Transaction().HeldOld();
    return host.Library().Get(host.Library().FindByPath(libraryPath));
}

// Whether the file at `place` is no longer the one the session read (rebuilt, edited,
// copied over or restored since): a write there would replace what the session has
// not seen, or merge sections it wrote from the old part into the new file.
bool ChangedSinceRead(Host& host, const WritePlace& place)
{
    const LibraryPart* read = ReadFrom(host, place.libraryPath);
    FileStamp now;
    return read != nullptr && read->stamp && StampOf(place.filePath, &now) && now != *read->stamp;
}

// The checks of every write of `file` at `path`: gives its place, its bytes and the part
// the library takes in once they are written. `changed`: refused because the file
// changed since the session read it.
int32_t CheckWrite(Host& host, const std::string& path, const LibPartFile& file, WritePlace* place,
                   std::vector<uint8_t>* bytes, LibraryPart* part, bool* changed)
{
    const std::string refusal = host.WriteRefusal();
    if (!refusal.empty())
        return RefuseWrite(host, NormalPartPath(path) + ": " + refusal, kErrWriteFailed);
    std::string error;
    if (!FindWritePlace(host.Library().Folders(), path, place, &error))
        return RefuseWrite(host, error, kErrWriteFailed);
    if (IsFolder(IO::PathFromUtf8(place->filePath)))
        return RefuseWrite(host, place->filePath + ": is a folder", kErrWriteFailed);
    // A dry run judges by what the system tells without a probe file.
    if (host.KeepsWritesInMemory() ? SeemsWriteProtected(place->filePath) : IsWriteProtectedFile(place->filePath))
        return RefuseWrite(host, place->filePath + ": write-protected", kErrWriteFailed);
    *changed = ChangedSinceRead(host, *place);
    if (*changed)
        return RefuseWrite(host,
                           place->filePath +
                               ": changed on disk since this session read it (it is read again before it is written)",
                           kErrWriteFailed);

    *bytes = EncodeLibPartFile(file);
    if (!DecodeLibPartFile(*bytes, place->filePath, &part->file, &error))
        return RefuseWrite(host, error, kErrBadParameter);
    part->origin = LibraryPart::Origin::File;
    part->path = place->libraryPath;
    part->fileName = CHUtf8ToCp1252(IO::Utf8FromPath(IO::PathFromUtf8(place->libraryPath).filename()));
    return kNoError;
}

// Takes `part` into the library and sends its notification; `written`: its file was
// written, which the journal notes.
int32_t TakeIn(Host& host, LibraryPart part, bool written)
{
    bool added = false;
    const int32_t index = host.Library().Put(std::move(part), &added);
    if (written) {
        const LibraryPart* stored = host.Library().Get(index);
        host.Journal().writes.push_back(PartWritten{host.Journal().NextSequence(), index, added,
                                                    host.Services().CurrentSlot(), stored->fileName, stored->path});
    }
    // Sent last, so a handler that asks the host about this index already finds the new part and
    // its journal entry.
    host.NotifyPartWritten(index);
    return index;
}

int32_t WriteChecked(Host& host, const WritePlace& place, const std::vector<uint8_t>& bytes, LibraryPart part,
                     int32_t* index)
{
    if (host.KeepsWritesInMemory()) {
        // The file stays the one the session read, and so does its stamp.
        const LibraryPart* read = ReadFrom(host, place.libraryPath);
        part.stamp = read ? read->stamp : std::nullopt;
        host.Keep(part, read);
        const int32_t kept = TakeIn(host, std::move(part), true);
        if (index)
            *index = kept;
        return kNoError;
    }
    // The write's own refusal tells why a folder could not be made.
    std::vector<Path> createdFolders;
    std::string error;
    MakeFolders(IO::PathFromUtf8(place.filePath).parent_path(), &error, &createdFolders);
    if (!WriteFileAtomically(place.filePath, bytes, &error)) {
        for (const Path& folder : createdFolders)
            RemoveEntry(folder);  // only while empty
        return RefuseWrite(host, error, kErrWriteFailed);
    }
    if (FileStamp stamp; StampOf(place.filePath, &stamp))
        part.stamp = stamp;
    const int32_t written = TakeIn(host, std::move(part), true);
    if (index)
        *index = written;
    return kNoError;
}

} // namespace

int32_t WriteLibraryPart(Host& host, const std::string& path, const LibPartFile& file, int32_t* index)
{
    WritePlace place;
    std::vector<uint8_t> bytes;
    LibraryPart part;
    bool changed = false;
    int32_t result = CheckWrite(host, path, file, &place, &bytes, &part, &changed);
    if (result == kNoError)
        result = WriteChecked(host, place, bytes, std::move(part), index);
    // A write at the place of a held 'SAVE' ends the hold: once it is done the old part
    // is gone; when it is refused, the library takes the old part back.
    if (HeldAt(host, place.libraryPath)) {
        if (result == kNoError)
            host.Transaction().TakeHeld();
        else
            TakeBackHeldSave(host);
    }
    if (changed)
        host.ReadAgainLater(place.libraryPath);
    return result;
}

int32_t SaveLibraryPart(Host& host, const std::string& path, const LibPartFile& file)
{
    WritePlace place;
    std::vector<uint8_t> bytes;
    LibraryPart part;
    bool changed = false;
    if (const int32_t refused = CheckWrite(host, path, file, &place, &bytes, &part, &changed)) {
        if (changed)
            host.ReadAgainLater(place.libraryPath);
        return refused;
    }
    const int32_t replaced = host.Library().FindByPath(place.libraryPath);
    const bool kept = host.KeptWrites().count(place.libraryPath) > 0;  // a dry run's file
    if (replaced == 0 || (!kept && !Exists(IO::PathFromUtf8(place.filePath))))
        return WriteChecked(host, place, bytes, std::move(part), nullptr);  // nothing to lose
    if (!HeldAt(host, place.libraryPath)) {
        TakeBackHeldSave(host);
        host.Transaction().Hold(*host.Library().Get(replaced));
    }
    TakeIn(host, std::move(part), false);
    return kNoError;
}

bool ReadPartFileToUpdate(const Host& host, const std::string& path, LibPartFile* file, std::string* error)
{
    auto kept = host.KeptWrites().find(path);
    if (kept != host.KeptWrites().end()) {
        *file = kept->second.part.file;
        return true;
    }
    return ReadLibPartFile(path, file, error);
}

void TakeBackHeldSave(Host& host)
{
    // Taking empties the hold, so a second call does nothing. The return of the old part sends no
    // notification and adds no journal entry.
    if (std::optional<LibraryPart> old = host.Transaction().TakeHeld())
        host.Library().Put(std::move(*old));
}

} // namespace kvhost::services

namespace kvhost::services {

std::string PartPathOf(const Host& host, const IO::Location* location)
{
    if (location == nullptr || location->IsEmpty())
        return std::string();
    Path path = IO::PathFromUtf8(location->GetPath());
    if (path.is_relative() && !host.Library().Folders().empty())
        path = IO::PathFromUtf8(host.Library().Folders().front()) / path;
    return NormalPartPath(IO::Utf8FromPath(path));
}

} // namespace kvhost::services
