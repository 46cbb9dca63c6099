#include "kvhost/library/WritePlace.h"

#include <algorithm>
#include <filesystem>

#include "kvhost/library/LibraryPart.h"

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
        *realFolder = RealLocation(fs::absolute(folder));
        if (Holds(*realFolder, real))
            return fs::path(folder);
    }
    return fs::path();
}

} // namespace

bool FindWritePlace(const std::vector<std::string>& folders, const std::string& path, WritePlace* place,
                    std::string* error)
{
    const fs::path lexical(NormalPartPath(path));
    const fs::path realFolder = RealLocation(lexical.parent_path());
    fs::path realLibraryFolder;
    const fs::path libraryFolder = LibraryFolderHolding(folders, realFolder, &realLibraryFolder);
    if (libraryFolder.empty()) {
        *error = lexical.string() + ": lies outside the library folders (its folder is " + realFolder.string() + ")";
        return false;
    }
    place->libraryPath =
        NormalPartPath((libraryFolder / realFolder.lexically_relative(realLibraryFolder) / lexical.filename()).string());
    place->filePath = place->libraryPath;

    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(place->libraryPath, ec))) {
        const fs::path target = RealLocation(place->libraryPath);
        if (LibraryFolderHolding(folders, target.parent_path(), &realLibraryFolder).empty()) {
            *error = place->libraryPath + ": a link to " + target.string() + ", outside the library folders";
            return false;
        }
        place->filePath = target.string();
    }
    return true;
}

} // namespace kvhost
