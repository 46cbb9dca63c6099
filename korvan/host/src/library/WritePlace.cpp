#include "kvhost/library/WritePlace.h"

#include <algorithm>
#include <filesystem>

#include "kvhost/library/LibraryPart.h"
#include "kvplatform/IO.h"

namespace kvhost {

namespace {

namespace fs = std::filesystem;

fs::path RealLocation(const fs::path& path)
{
    std::error_code ec;
    fs::path real = fs::weakly_canonical(path, ec);
    return ec ? path.lexically_normal() : real;
}

bool Holds(const fs::path& folder, const fs::path& path)
{
    // A folder named with a trailing "/" ends in an empty element.
    const auto inFolder = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first;
    return inFolder == folder.end() || (inFolder->empty() && std::next(inFolder) == folder.end());
}

// The library folder whose real location holds `real`, as the scan names it; empty
// when there is none.
fs::path LibraryFolderHolding(const std::vector<std::string>& folders, const fs::path& real, fs::path* realFolder)
{
    for (const std::string& folder : folders) {
        *realFolder = RealLocation(fs::absolute(IO::PathFromUtf8(folder)));
        if (Holds(*realFolder, real))
            return IO::PathFromUtf8(folder);
    }
    return fs::path();
}

} // namespace

bool FindWritePlace(const std::vector<std::string>& folders, const std::string& path, WritePlace* place,
                    std::string* error)
{
    const fs::path lexical = IO::PathFromUtf8(NormalPartPath(path));
    const fs::path realFolder = RealLocation(lexical.parent_path());
    fs::path realLibraryFolder;
    const fs::path libraryFolder = LibraryFolderHolding(folders, realFolder, &realLibraryFolder);
    if (libraryFolder.empty()) {
        *error = IO::Utf8FromPath(lexical) + ": lies outside the library folders (its folder is " +
                 IO::Utf8FromPath(realFolder) + ")";
        return false;
    }
    place->libraryPath =
        NormalPartPath(IO::Utf8FromPath(libraryFolder / realFolder.lexically_relative(realLibraryFolder) / lexical.filename()));
    place->filePath = place->libraryPath;

    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(IO::PathFromUtf8(place->libraryPath), ec))) {
        const fs::path target = RealLocation(IO::PathFromUtf8(place->libraryPath));
        if (LibraryFolderHolding(folders, target.parent_path(), &realLibraryFolder).empty()) {
            *error = place->libraryPath + ": a link to " + IO::Utf8FromPath(target) + ", outside the library folders";
            return false;
        }
        place->filePath = IO::Utf8FromPath(target);
    }
    return true;
}

} // namespace kvhost
