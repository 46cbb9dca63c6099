#include "kvhost/library/FolderScan.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "kvhost/library/TextFold.h"
#include "kvhost/part/LibPartFile.h"
#include "kvplatform/IO.h"

namespace kvhost {

namespace fs = std::filesystem;

bool FindPartFiles(const std::string& folder, std::vector<std::string>* paths,
                   std::vector<std::string>* problems)
{
    std::error_code ec;
    const fs::path root = IO::PathFromUtf8(folder);
    if (!fs::is_directory(root, ec)) {
        problems->push_back(folder + ": not a folder");
        return false;
    }
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    if (ec) {
        problems->push_back(folder + ": " + ec.message());
        return false;
    }
    std::vector<std::pair<std::string, std::string>> found;  // relative path, path
    std::vector<fs::path> leftovers;
    for (fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec) {
            problems->push_back(folder + ": " + ec.message());
            break;
        }
        const fs::directory_entry& entry = *it;
        if (!entry.is_regular_file(ec))
            continue;
        if (IsLeftoverTemporary(IO::Utf8FromPath(entry.path())))
            leftovers.push_back(entry.path());
        if (FoldCase(IO::Utf8FromPath(entry.path().extension())) != ".qbm")
            continue;
        found.emplace_back(IO::Utf8FromPath(entry.path().lexically_relative(root)), IO::Utf8FromPath(entry.path()));
    }
    // What a write that never reached its rename left behind; the part beside it is
    // the old one, whole.
    for (const fs::path& leftover : leftovers)
        fs::remove(leftover, ec);
    std::sort(found.begin(), found.end());  // std::string compares bytes
    for (auto& [relative, path] : found)
        paths->push_back(std::move(path));
    return true;
}

} // namespace kvhost
