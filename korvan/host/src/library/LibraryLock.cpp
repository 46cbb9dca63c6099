#include "kvhost/library/LibraryLock.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "kvhost/system/FileSystem.h"
#include "kvhost/system/FolderIdentity.h"
#include "kvhost/system/FolderLink.h"
#include "kvhost/system/LockFile.h"
#include "kvplatform/IO.h"

namespace kvhost {

namespace fs = std::filesystem;
using lock::Outcome;

namespace {

std::string LockFileIn(const fs::path& folder)
{
    return IO::Utf8FromPath(folder / LibraryLocks::kFileName);
}

// The refusal of `what` for the lock at `lockFile`: held by `holder` (empty: a process
// that cannot be named for sure), or, when `unreadable` says why, one that cannot be
// asked and may be held.
std::string InUse(const std::string& what, const std::string& holder, const std::string& unreadable,
                  const std::string& lockFile)
{
    if (!unreadable.empty())
        return what + " may be in use by another korvan session: its lock cannot be read (" + unreadable +
               "); end that session first, or remove the lock if none runs (" + lockFile + ")";
    return what + " is in use by another korvan session (" +
           (holder.empty() ? std::string("its process cannot be named here") : "process " + holder) +
           "); end that session first (its lock: " + lockFile + ")";
}

// A session's folders, by identity where the file system tells it (a folder bound
// elsewhere is the same folder), by path where it does not.
class Folders {
public:
    void Add(const fs::path& real)
    {
        Entry entry{real, {}, false};
        entry.identified = lock::IdentityOf(real, &entry.id);
        entries_.push_back(entry);
    }
    bool Holds(const fs::path& real) const
    {
        lock::FolderId id;
        return Holds(real, lock::IdentityOf(real, &id) ? &id : nullptr);
    }
    // `id`: the folder's identity, null when it cannot be told.
    bool Holds(const fs::path& real, const lock::FolderId* id) const
    {
        return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& entry) {
            return id && entry.identified ? entry.id == *id : entry.real == real;
        });
    }

private:
    struct Entry {
        fs::path real;
        lock::FolderId id;
        bool identified;
    };
    std::vector<Entry> entries_;
};

// A folder above `real` that another session holds, as the refusal names it (`what`:
// the folder as given, or what lies in it); empty when there is none. From each place
// the system shows `real` at: a bind mount shows it at more than its path. `own`: this
// session's folders.
std::string HeldAbove(const std::string& what, const fs::path& real, const Folders& own)
{
    std::string holder, unreadable;
    std::vector<fs::path> places = lock::OtherPlacesOf(real);
    places.insert(places.begin(), real);
    for (const fs::path& place : places) {
        for (fs::path above = place.parent_path(); !above.empty(); above = above.parent_path()) {
            if (!own.Holds(above) && lock::IsHeld(LockFileIn(above), &holder, &unreadable))
                return InUse(what + " lies inside " + IO::Utf8FromPath(above) + ", which", holder, unreadable,
                             LockFileIn(above));
            if (above == above.parent_path())
                break;
        }
    }
    return std::string();
}

// The same for a folder below `real`: each folder once (a folder may be shown inside
// itself), links not followed.
std::string HeldBelow(const std::string& what, const fs::path& real, const Folders& own)
{
    std::string holder, unreadable;
    std::set<lock::FolderId> walked;
    lock::FolderId id;
    if (lock::IdentityOf(real, &id))
        walked.insert(id);
    std::error_code ec;
    fs::recursive_directory_iterator it(real, fs::directory_options::skip_permission_denied, ec);
    for (fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        // Not through a link to a folder (which std::filesystem does not see on Windows):
        // one back up would find this session's own lock.
        if (LinkAt(it->path()) != LinkTo::Nothing) {
            it.disable_recursion_pending();
            continue;
        }
        std::error_code kind;
        if (!it->is_directory(kind))
            continue;
        const bool identified = lock::IdentityOf(it->path(), &id);
        if (identified && !walked.insert(id).second) {
            it.disable_recursion_pending();
            continue;
        }
        if (!own.Holds(it->path(), identified ? &id : nullptr) &&
            lock::IsHeld(LockFileIn(it->path()), &holder, &unreadable))
            return InUse(what + " holds " + IO::Utf8FromPath(it->path()) + ", which", holder, unreadable,
                         LockFileIn(it->path()));
    }
    return std::string();
}

// A folder above `real` or below it that another session holds, as the refusal names it.
std::string Overlap(const std::string& folder, const fs::path& real, const Folders& own)
{
    const std::string what = "library folder '" + folder + "'";
    const std::string above = HeldAbove(what, real, own);
    return above.empty() ? HeldBelow(what, real, own) : above;
}

fs::path RealFolder(const std::string& folder)
{
    std::error_code ec;
    return fs::weakly_canonical(fs::absolute(IO::PathFromUtf8(folder)), ec);
}

} // namespace

bool LibraryLocks::Take(const std::vector<std::string>& folders, std::string* refusal, std::vector<std::string>* notes,
                        std::vector<std::string>* unheld)
{
    Folders own;
    std::vector<fs::path> taken;
    std::vector<std::string> named;  // as given, beside `taken`
    for (const std::string& folder : folders) {
        const fs::path real = RealFolder(folder);
        // A folder given again, by any path (a link, a bind mount, a letter case the
        // file system folds), is locked once, as it loads once.
        if (own.Holds(real))
            continue;
        own.Add(real);
        taken.push_back(real);
        named.push_back(folder);
        const std::string path = LockFileIn(real);
        intptr_t handle = -1;
        bool leftBehind = false;
        std::string holder, reason;
        switch (lock::Lock(path, &handle, &leftBehind, &holder, &reason)) {
        case Outcome::Taken:
            held_.push_back(Held{folder, path, handle});
            if (leftBehind)
                notes->push_back("library folder '" + folder + "': took over the session lock of " +
                                 (holder.empty() ? std::string("a session that") : "process " + holder + ", which") +
                                 " has ended");
            break;
        case Outcome::Busy:
            *refusal = InUse("library folder '" + folder + "'", holder, std::string(), path);
            Release();
            return false;
        case Outcome::NoLockFile:
            unheld->push_back("library folder '" + folder + "': the session lock cannot be taken (" + path + ": " +
                              reason + ")");
            break;
        }
    }
    // Checked once this session's own locks are held, so that of two sessions that
    // start side by side on folders one inside the other, at least one sees the other.
    for (size_t i = 0; i < taken.size(); ++i) {
        *refusal = Overlap(named[i], taken[i], own);
        if (!refusal->empty()) {
            Release();
            return false;
        }
    }
    return true;
}

std::string LibraryLocks::Lost() const
{
    for (const Held& held : held_) {
        if (!lock::IsStillHeld(held.path, held.handle))
            return "library folder '" + held.folder + "': the session lock " + held.path +
                   " is no longer this session's (removed or replaced)";
    }
    return std::string();
}

std::string LibraryLocks::HeldBySession(const std::string& what, const std::string& folder, bool andInside)
{
    const fs::path real = RealFolder(folder);
    std::string holder, unreadable;
    if (lock::IsHeld(LockFileIn(real), &holder, &unreadable))
        return InUse(what + " lies in " + IO::Utf8FromPath(real) + ", which", holder, unreadable, LockFileIn(real));
    const Folders none;
    const std::string above = HeldAbove(what, real, none);
    return above.empty() && andInside ? HeldBelow(what, real, none) : above;
}

std::string LibraryLocks::WhyNotHeld(const std::string& folder)
{
    const std::string path = LockFileIn(RealFolder(folder));
    std::error_code ec;
    const fs::file_status place = fs::symlink_status(IO::PathFromUtf8(path), ec);
    const char* reason = fs::is_symlink(place)     ? "is a link"
                         : fs::is_directory(place) ? "is a folder"
                         : !fs::exists(place) && SeemsWriteProtected(path) ? "the folder takes no new file"
                                                                           : nullptr;
    if (reason == nullptr)
        return std::string();
    return "library folder '" + folder + "': the session lock cannot be taken (" + path + ": " + reason + ")";
}

void LibraryLocks::Release()
{
    for (const Held& held : held_)
        lock::Unlock(held.path, held.handle);
    held_.clear();
}

} // namespace kvhost
