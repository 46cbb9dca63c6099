// Folders and what is in them, through std::filesystem, which is the same on both
// targets for all of it.
#include "kvhost/system/Folders.h"

#include <cerrno>
#include <system_error>

#include "kvhost/system/FolderLink.h"
#include "kvplatform/IO.h"
#include "system/SystemError.h"

namespace kvhost {

namespace fs = std::filesystem;

namespace {

EntryKind KindOf(const fs::file_status& status)
{
    switch (status.type()) {
    case fs::file_type::not_found: return EntryKind::NotThere;
    case fs::file_type::directory: return EntryKind::Folder;
    case fs::file_type::regular: return EntryKind::File;
    case fs::file_type::symlink: return EntryKind::Link;
    case fs::file_type::none: return EntryKind::Unknown;
    default: return EntryKind::Other;
    }
}

// The entry at `path`, `own` its status with no link followed. A link is what LinkAt
// takes for one: std::filesystem takes a Windows junction, and there a link to a
// folder, for the folder itself, and a file that the system keeps elsewhere for a link.
FolderEntry EntryAt(const Path& path, const fs::file_status& own)
{
    switch (LinkAt(path, own)) {
    case LinkTo::Folder: return FolderEntry{path, EntryKind::Link, EntryKind::Folder};
    case LinkTo::NotThere: return FolderEntry{path, EntryKind::Link, EntryKind::NotThere};
    case LinkTo::File: return FolderEntry{path, EntryKind::Link, KindOfTarget(path)};
    case LinkTo::Nothing: break;
    }
    const EntryKind kind = KindOf(own) == EntryKind::Link ? KindOfTarget(path) : KindOf(own);
    return FolderEntry{path, kind, kind};
}

// The entry's own status from what the listing already told of its type, where it did.
FolderEntry EntryOf(const fs::directory_entry& entry)
{
    std::error_code ec;
    if (entry.is_symlink(ec))
        return EntryAt(entry.path(), fs::file_status(fs::file_type::symlink));
    if (entry.is_directory(ec))
        return EntryAt(entry.path(), fs::file_status(fs::file_type::directory));
    if (entry.is_regular_file(ec))
        return EntryAt(entry.path(), fs::file_status(fs::file_type::regular));
    return EntryAt(entry.path(), entry.symlink_status(ec));
}

// False once `visit` stops the walk.
bool WalkBelow(const Path& folder, const std::function<bool(const FolderEntry&)>& visit, std::string* error,
               bool* complete)
{
    std::vector<FolderEntry> here;
    std::string reason;
    if (!ListFolder(folder, &here, &reason)) {
        if (*complete && error)
            *error = IO::Utf8FromPath(folder) + ": cannot list the folder (" + reason + ")";
        *complete = false;
    }
    for (const FolderEntry& entry : here)
        if (!visit(entry) || (entry.kind == EntryKind::Folder && !WalkBelow(entry.path, visit, error, complete)))
            return false;
    return true;
}

} // namespace

EntryKind KindOfEntry(const Path& path)
{
    std::error_code ec;
    return EntryAt(path, fs::symlink_status(path, ec)).kind;
}

EntryKind KindOfTarget(const Path& path, std::string* reason)
{
    std::error_code ec;
    const EntryKind kind = KindOf(fs::status(path, ec));
    if (kind == EntryKind::Unknown && reason)
        *reason = SystemErrorText(ec);
    return kind;
}

bool IsFolder(const Path& path) { return KindOfTarget(path) == EntryKind::Folder; }

bool Exists(const Path& path)
{
    const EntryKind kind = KindOfTarget(path);
    return kind != EntryKind::NotThere && kind != EntryKind::Unknown;
}

bool ListFolder(const Path& folder, std::vector<FolderEntry>* entries, std::string* reason)
{
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (fs::directory_iterator end; !ec && it != end; it.increment(ec))
        entries->push_back(EntryOf(*it));
    if (ec)
        *reason = SystemErrorText(ec);
    return !ec;
}

bool WalkFolderTree(const Path& folder, const std::function<bool(const FolderEntry&)>& visit, std::string* error)
{
    bool complete = true;
    return WalkBelow(folder, visit, error, &complete) && complete;
}

bool MakeFolders(const Path& folder, std::string* error, std::vector<Path>* made)
{
    std::vector<Path> missing;
    for (Path step = folder; made && !step.empty() && KindOfEntry(step) == EntryKind::NotThere;
         step = step.parent_path()) {
        missing.push_back(step);
        if (step == step.parent_path())
            break;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (made)
        for (const Path& step : missing)
            if (IsFolder(step))
                made->push_back(step);
    if (!IsFolder(folder)) {
        // A file in the way leaves no error behind on every system.
        *error = FileFault(IO::Utf8FromPath(folder), "cannot create the folder", ec ? ec : ErrnoCode(EEXIST));
        return false;
    }
    return true;
}

bool RemoveEntry(const Path& path)
{
    std::error_code ec;
    return fs::remove(path, ec);
}

Path AbsolutePath(const Path& path)
{
    std::error_code ec;
    const Path absolute = fs::absolute(path, ec);
    return ec ? path : absolute;
}

Path RealLocation(const Path& path)
{
    std::error_code ec;
    const Path real = fs::weakly_canonical(path, ec);
    return ec ? Path() : real;
}

bool LinkTarget(const Path& link, Path* target)
{
    std::error_code ec;
    *target = fs::read_symlink(link, ec);
    return !ec;
}

} // namespace kvhost
