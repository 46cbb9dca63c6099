// Where a write to a library part file lands, with links resolved the way the folder
// scan sees them: the scan does not follow links to folders, and reads a part file
// that is a link through to its target. Each real file is one part, however many
// links or library folders name it.
#pragma once

#include <string>
#include <vector>

#include "kvhost/part/FileNames.h"
#include "kvhost/system/Path.h"

namespace kvhost {

struct WritePlace {
    std::string libraryPath;  // the path the library knows the part under
    std::string filePath;     // the file the bytes go to: the target of a part that is a link
};

// The library folders with their real locations, found once for many questions.
class LibraryPlaces {
public:
    explicit LibraryPlaces(const std::vector<std::string>& folders);

    // Whether the folder at `real` is a library folder or lies inside one, the folders
    // told apart by what they are (KnownFolders).
    bool HoldsFolder(const Path& real) const;
    // Whether one library folder lies inside another: files may then be reached twice.
    bool Overlap() const;

    // The place of a write to `path` (UTF-8). A path through a link to a folder is taken
    // to the real folder, and a part file that is a link to the real file behind it,
    // each under the first library folder whose real location holds it: the path the
    // library loads that file under. False, with "<path>: <fault>" in `error`, when the
    // real location of the part's folder, or of the target of a part that is a link,
    // lies outside every library folder, or when a folder on the way there below the
    // library folder has a name the library cannot hold (its parts would not load):
    // then also with the fault in `folderNameFault`.
    bool FindWritePlace(const std::string& path, WritePlace* place, std::string* error,
                        NameFault* folderNameFault = nullptr) const;
    // The path the library holds the file at `path` under, as FindWritePlace finds it;
    // `path` itself, made normal, where the file lies outside every library folder.
    std::string LibraryPathOf(const std::string& path) const;

private:
    struct Folder {
        std::string given;
        Path real;
    };
    // The first library folder whose real location holds `real`, or null.
    const Folder* Holding(const Path& real) const;

    std::vector<Folder> folders_;
};

// LibraryPlaces(folders).FindWritePlace(path, place, error, folderNameFault).
bool FindWritePlace(const std::vector<std::string>& folders, const std::string& path, WritePlace* place,
                    std::string* error, NameFault* folderNameFault = nullptr);

} // namespace kvhost
