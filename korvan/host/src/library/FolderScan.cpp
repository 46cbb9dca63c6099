#include "kvhost/library/FolderScan.h"

#include <algorithm>
#include <utility>

#include "kvhost/part/FileNames.h"
#include "kvhost/system/FileSystem.h"
#include "kvhost/system/Folders.h"
#include "kvhost/text/TextFold.h"
#include "kvplatform/IO.h"

namespace kvhost {

namespace {

std::string CannotBeRead(const std::string& reason)
{
    return "the folder cannot be read (" + reason + ")";
}

std::string Unreadable(const Path& folder, const std::string& reason)
{
    return PrintableName(IO::Utf8FromPath(folder)) + ": " + CannotBeRead(reason);
}

// What is wrong with what is at `folder`, short of reading it; empty for a folder.
std::string KindFault(const std::string& folder)
{
    std::string reason;
    switch (KindOfTarget(IO::PathFromUtf8(folder), &reason)) {
    case EntryKind::NotThere: return "no such folder";
    case EntryKind::Unknown: return "the folder cannot be reached (" + reason + ")";
    case EntryKind::Folder: return std::string();
    default: return "not a folder";
    }
}

} // namespace

std::string FolderFault(const std::string& folder)
{
    const std::string fault = KindFault(folder);
    if (!fault.empty())
        return fault;
    std::vector<FolderEntry> entries;
    std::string reason;
    return ListFolder(IO::PathFromUtf8(folder), &entries, &reason) ? std::string() : CannotBeRead(reason);
}

bool FindPartFiles(const std::string& folder, std::vector<std::string>* paths,
                   std::vector<std::string>* problems, std::vector<UnreadPath>* unread,
                   std::vector<std::string>* folderLinks, std::vector<std::string>* leftovers,
                   std::vector<bool>* links)
{
    std::vector<UnreadPath> unreadHere;
    if (unread == nullptr)
        unread = &unreadHere;
    std::vector<std::string> linksHere;
    if (folderLinks == nullptr)
        folderLinks = &linksHere;
    // The refusal of `folder` itself, worded as FolderFault words it; whether it can be
    // read, the scan's own listing of it tells.
    const auto refuse = [&](const std::string& fault) {
        problems->push_back(PrintableName(folder) + ": " + fault);
        unread->push_back({folder, kCannotBeRead});
        return false;
    };
    if (const std::string fault = KindFault(folder); !fault.empty())
        return refuse(fault);
    struct Found {
        std::string relative, path;
        bool link;
        bool operator<(const Found& other) const { return relative < other.relative; }  // compares bytes
    };
    std::vector<Found> found;
    // Each folder is read on its own, so that one that cannot be read is reported and
    // its neighbours are still read. Links to folders are not followed: a link back up
    // would never end, and one to another place would load parts of a folder that no
    // session lock holds.
    const Path root = IO::PathFromUtf8(folder);
    std::vector<Path> pending = {root};
    while (!pending.empty()) {
        const Path current = std::move(pending.back());
        pending.pop_back();
        std::vector<FolderEntry> entries;
        std::string reason;
        const bool listed = ListFolder(current, &entries, &reason);
        // A library folder that cannot be read holds nothing to load, not the few
        // entries listed before the failure.
        if (!listed && current == root)
            return refuse(CannotBeRead(reason));
        for (const FolderEntry& entry : entries) {
            const bool link = entry.kind == EntryKind::Link;
            if (link && entry.target == EntryKind::Folder) {
                folderLinks->push_back(IO::Utf8FromPath(entry.path));
                continue;
            }
            if (link && entry.target == EntryKind::NotThere) {
                // A folder or a part file whose disk is not there now: its components are
                // missed, not gone.
                Path target;
                problems->push_back(PrintableName(IO::Utf8FromPath(entry.path)) + ": a link to something that is not there" +
                                    (LinkTarget(entry.path, &target) ? " (" + PrintableName(IO::Utf8FromPath(target)) + ")"
                                                                     : std::string()));
                unread->push_back({IO::Utf8FromPath(entry.path), kCannotBeRead});
                continue;
            }
            if (entry.target == EntryKind::Folder) {
                pending.push_back(entry.path);
                continue;
            }
            if (entry.target != EntryKind::File)
                continue;
            if (leftovers != nullptr && IsLeftoverTemporary(IO::Utf8FromPath(entry.path)))
                leftovers->push_back(IO::Utf8FromPath(entry.path));
            if (FoldCase(IO::Utf8FromPath(entry.path.extension())) != ".qbm")
                continue;
            found.push_back({IO::Utf8FromPath(entry.path.lexically_relative(root)), IO::Utf8FromPath(entry.path), link});
        }
        if (!listed) {
            problems->push_back(Unreadable(current, reason));
            unread->push_back({IO::Utf8FromPath(current), kCannotBeRead});
        }
    }
    std::sort(found.begin(), found.end());
    for (Found& file : found) {
        paths->push_back(std::move(file.path));
        if (links != nullptr)
            links->push_back(file.link);
    }
    return true;
}

} // namespace kvhost
