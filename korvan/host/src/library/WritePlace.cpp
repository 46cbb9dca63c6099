#include "kvhost/library/WritePlace.h"

#include <algorithm>

#include "kvhost/library/LibraryPart.h"
#include "kvhost/system/Folders.h"
#include "kvplatform/IO.h"
#include "library/KnownFolders.h"

namespace kvhost {

namespace {

Path RealOrNormal(const Path& path)
{
    const Path real = RealLocation(path);
    return real.empty() ? path.lexically_normal() : real;
}

bool Holds(const Path& folder, const Path& path)
{
    // A folder named with a trailing "/" ends in an empty element.
    const auto inFolder = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first;
    return inFolder == folder.end() || (inFolder->empty() && std::next(inFolder) == folder.end());
}

// The first folder below `libraryFolder` on the way to `realFolder` whose name the
// library cannot hold, with its fault; None when there is none.
NameFault FolderNameFault(const Path& libraryFolder, const Path& realFolder, Path* folder)
{
    *folder = libraryFolder;
    for (const Path& name : realFolder.lexically_relative(libraryFolder)) {
        *folder /= name;
        std::string cp1252;
        const NameFault fault = LibraryNameFault(IO::Utf8FromPath(name), &cp1252);
        if (fault != NameFault::None && name != ".")
            return fault;
    }
    return NameFault::None;
}

} // namespace

LibraryPlaces::LibraryPlaces(const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders)
        folders_.push_back(Folder{folder, RealOrNormal(AbsolutePath(IO::PathFromUtf8(folder)))});
}

bool LibraryPlaces::HoldsFolder(const Path& real) const
{
    KnownFolders known;
    for (const Folder& folder : folders_)
        known.AddUnlessKnown(folder.given);
    for (Path step = real; !step.empty(); step = step.parent_path()) {
        if (!known.SameFolderAs(IO::Utf8FromPath(step)).empty())
            return true;
        if (step == step.parent_path())
            break;
    }
    return false;
}

bool LibraryPlaces::Overlap() const
{
    // Holds works in one direction, so both orders of a pair are tried. A folder given twice
    // counts as an overlap as well.
    for (size_t i = 0; i < folders_.size(); ++i)
        for (size_t j = 0; j < folders_.size(); ++j)
            if (i != j && Holds(folders_[i].real, folders_[j].real))
                return true;
    return false;
}

const LibraryPlaces::Folder* LibraryPlaces::Holding(const Path& real) const
{
    for (const Folder& folder : folders_)
        if (Holds(folder.real, real))
            return &folder;
    return nullptr;
}

bool LibraryPlaces::FindWritePlace(const std::string& path, WritePlace* place, std::string* error,
                                   NameFault* folderNameFault) const
{
    const Path lexical = IO::PathFromUtf8(NormalPartPath(path));
    const Path realFolder = RealOrNormal(lexical.parent_path());
    // The real location of a file, under the library folder that holds it, as the scan
    // names it.
    const auto spelled = [](const Folder& holder, const Path& real, const Path& name) {
        return NormalPartPath(
            IO::Utf8FromPath(IO::PathFromUtf8(holder.given) / real.lexically_relative(holder.real) / name));
    };
    const Folder* holder = Holding(realFolder);
    if (holder == nullptr) {
        *error = IO::Utf8FromPath(lexical) + ": lies outside the library folders (its folder is " +
                 IO::Utf8FromPath(realFolder) + ")";
        return false;
    }
    place->libraryPath = spelled(*holder, realFolder, lexical.filename());
    place->filePath = place->libraryPath;
    Path realFileFolder = realFolder;

    if (KindOfEntry(IO::PathFromUtf8(place->libraryPath)) == EntryKind::Link) {
        const Path target = RealOrNormal(IO::PathFromUtf8(place->libraryPath));
        const Folder* targetHolder = Holding(target.parent_path());
        if (targetHolder == nullptr) {
            *error = place->libraryPath + ": a link to " + IO::Utf8FromPath(target) + ", outside the library folders";
            return false;
        }
        // The part is the real file: the library knows it under that file's own path.
        place->filePath = IO::Utf8FromPath(target);
        place->libraryPath = spelled(*targetHolder, target.parent_path(), target.filename());
        holder = targetHolder;
        realFileFolder = target.parent_path();
    }
    Path folder;
    const NameFault fault = FolderNameFault(holder->real, realFileFolder, &folder);
    if (fault != NameFault::None) {
        *error = place->libraryPath + ": the folder name " + PrintableName(IO::Utf8FromPath(folder.filename())) +
                 " " + NameFaultText(fault);
        if (folderNameFault)
            *folderNameFault = fault;
        return false;
    }
    return true;
}

std::string LibraryPlaces::LibraryPathOf(const std::string& path) const
{
    WritePlace place;
    std::string error;
    // A path that cannot be placed keeps its own normal form, and the reason is dropped.
    return FindWritePlace(path, &place, &error) ? place.libraryPath : NormalPartPath(path);
}

bool FindWritePlace(const std::vector<std::string>& folders, const std::string& path, WritePlace* place,
                    std::string* error, NameFault* folderNameFault)
{
    return LibraryPlaces(folders).FindWritePlace(path, place, error, folderNameFault);
}

} // namespace kvhost
