#include "kvhost/library/FolderScan.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "kvhost/part/FileNames.h"
#include "kvhost/system/FileSystem.h"
#include "kvhost/system/FolderLink.h"
#include "kvhost/text/TextFold.h"
#include "kvplatform/IO.h"

namespace kvhost {

namespace fs = std::filesystem;

namespace {

constexpr char kCannotBeRead[] = "cannot be read";

std::string Unreadable(const fs::path& folder, const std::error_code& ec)
{
    return PrintableName(IO::Utf8FromPath(folder)) + ": the folder cannot be read (" + ec.message() + ")";
}

} // namespace

std::string FolderFault(const std::string& folder)
{
    std::error_code ec;
    const fs::file_status status = fs::status(IO::PathFromUtf8(folder), ec);
    if (status.type() == fs::file_type::not_found)
        return "no such folder";
    if (status.type() == fs::file_type::none)
        return "the folder cannot be reached (" + ec.message() + ")";
    if (!fs::is_directory(status))
        return "not a folder";
    fs::directory_iterator readable(IO::PathFromUtf8(folder), ec);
    if (ec)
        return "the folder cannot be read (" + ec.message() + ")";
    return std::string();
}

bool FindPartFiles(const std::string& folder, std::vector<std::string>* paths,
                   std::vector<std::string>* problems, std::vector<UnreadPath>* unread,
                   std::vector<std::string>* folderLinks, std::vector<std::string>* leftovers)
{
    std::vector<UnreadPath> unreadHere;
    if (unread == nullptr)
        unread = &unreadHere;
    std::vector<std::string> linksHere;
    if (folderLinks == nullptr)
        folderLinks = &linksHere;
    const std::string fault = FolderFault(folder);
    if (!fault.empty()) {
        problems->push_back(PrintableName(folder) + ": " + fault);
        unread->push_back({folder, kCannotBeRead});
        return false;
    }
    std::vector<std::pair<std::string, std::string>> found;  // relative path, path
    // Each folder is read on its own, so that one that cannot be read is reported and
    // its neighbours are still read. Links to folders are not followed: a link back up
    // would never end, and one to another place would load parts of a folder that no
    // session lock holds.
    const fs::path root = IO::PathFromUtf8(folder);
    std::vector<fs::path> pending = {root};
    while (!pending.empty()) {
        const fs::path current = std::move(pending.back());
        pending.pop_back();
        std::error_code ec;
        fs::directory_iterator it(current, ec);
        if (ec) {
            problems->push_back(Unreadable(current, ec));
            unread->push_back({IO::Utf8FromPath(current), kCannotBeRead});
            continue;
        }
        for (fs::directory_iterator end; it != end; it.increment(ec)) {
            if (ec) {
                problems->push_back(Unreadable(current, ec));
                unread->push_back({IO::Utf8FromPath(current), kCannotBeRead});
                break;
            }
            const fs::directory_entry& entry = *it;
            const LinkTo link = LinkAt(entry.path());
            if (link == LinkTo::Folder) {
                folderLinks->push_back(IO::Utf8FromPath(entry.path()));
                continue;
            }
            if (link == LinkTo::NotThere) {
                // A folder or a part file whose disk is not there now: its components are
                // missed, not gone.
                const fs::path target = fs::read_symlink(entry.path(), ec);
                problems->push_back(PrintableName(IO::Utf8FromPath(entry.path())) + ": a link to something that is not there" +
                                    (ec ? std::string() : " (" + PrintableName(IO::Utf8FromPath(target)) + ")"));
                unread->push_back({IO::Utf8FromPath(entry.path()), kCannotBeRead});
                continue;
            }
            if (entry.is_directory(ec)) {
                pending.push_back(entry.path());
                continue;
            }
            if (!entry.is_regular_file(ec))
                continue;
            if (leftovers != nullptr && IsLeftoverTemporary(IO::Utf8FromPath(entry.path())))
                leftovers->push_back(IO::Utf8FromPath(entry.path()));
            if (FoldCase(IO::Utf8FromPath(entry.path().extension())) != ".qbm")
                continue;
            found.emplace_back(IO::Utf8FromPath(entry.path().lexically_relative(root)), IO::Utf8FromPath(entry.path()));
        }
    }
    std::sort(found.begin(), found.end());  // std::string compares bytes
    for (auto& [relative, path] : found)
        paths->push_back(std::move(path));
    return true;
}

} // namespace kvhost
