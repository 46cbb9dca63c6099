#include "kvhost/library/LibraryLock.h"

#include <algorithm>
#include <set>

#include "kvhost/system/FileSystem.h"
#include "kvhost/system/FolderIdentity.h"
#include "kvhost/system/Folders.h"
#include "kvhost/system/LockFile.h"
#include "kvplatform/IO.h"

namespace kvhost {

using lock::Outcome;

namespace {

std::string LockFileIn(const Path& folder)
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
    // False when `real` is a folder held already.
    bool AddIfNew(const Path& real)
    {
        Entry entry{real, {}, false};
        entry.identified = lock::IdentityOf(real, &entry.id);
        if (Holds(real, entry.identified ? &entry.id : nullptr))
            return false;
        entries_.push_back(entry);
        return true;
    }
    bool Holds(const Path& real) const
    {
        lock::FolderId id;
        return Holds(real, lock::IdentityOf(real, &id) ? &id : nullptr);
    }
    // `id`: the folder's identity, null when it cannot be told.
    bool Holds(const Path& real, const lock::FolderId* id) const
    {
        return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& entry) {
            return id && entry.identified ? entry.id == *id : entry.real == real;
        });
    }

private:
    struct Entry {
        Path real;
        lock::FolderId id;
        bool identified;
    };
    std::vector<Entry> entries_;
};

// A folder above `real` that another session holds, as the refusal names it (`what`:
// the folder as given, or what lies in it); empty when there is none. From each place
// the system shows `real` at: a bind mount shows it at more than its path. `own`: this
// session's folders.
std::string HeldAbove(const std::string& what, const Path& real, const Folders& own)
{
    std::string holder, unreadable;
    std::vector<Path> places = lock::OtherPlacesOf(real);
    places.insert(places.begin(), real);
    for (const Path& place : places) {
        for (Path above = place.parent_path(); !above.empty(); above = above.parent_path()) {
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
std::string HeldBelow(const std::string& what, const Path& real, const Folders& own)
{
    std::string holder, unreadable;
    std::set<lock::FolderId> walked;
    lock::FolderId id;
    if (lock::IdentityOf(real, &id))
        walked.insert(id);
    // Not through a link to a folder (a listing shows it as a Link, a junction too): one
    // back up would find this session's own lock. A folder that cannot be listed
    // holds nothing this session could be shown.
    std::vector<Path> pending = {real};
    while (!pending.empty()) {
        std::vector<FolderEntry> entries;
        std::string reason;
        ListFolder(pending.back(), &entries, &reason);
        pending.pop_back();
        for (const FolderEntry& entry : entries) {
            if (entry.kind != EntryKind::Folder)
                continue;
            const bool identified = lock::IdentityOf(entry.path, &id);
            if (identified && !walked.insert(id).second)
                continue;
            if (!own.Holds(entry.path, identified ? &id : nullptr) &&
                lock::IsHeld(LockFileIn(entry.path), &holder, &unreadable))
                return InUse(what + " holds " + IO::Utf8FromPath(entry.path) + ", which", holder, unreadable,
                             LockFileIn(entry.path));
            pending.push_back(entry.path);
        }
    }
    return std::string();
}

// A folder above `real` or below it that another session holds, as the refusal names it.
std::string Overlap(const std::string& folder, const Path& real, const Folders& own)
{
    const std::string what = "library folder '" + folder + "'";
    const std::string above = HeldAbove(what, real, own);
    return above.empty() ? HeldBelow(what, real, own) : above;
}

Path RealFolder(const std::string& folder)
{
    return RealLocation(AbsolutePath(IO::PathFromUtf8(folder)));
}

} // namespace

bool LibraryLocks::Take(const std::vector<std::string>& folders, std::string* refusal, std::vector<std::string>* notes,
                        std::vector<std::string>* unheld)
{
    Folders own;
    std::vector<Path> taken;
    std::vector<std::string> named;  // as given, beside `taken`
    for (const std::string& folder : folders) {
        const Path real = RealFolder(folder);
        // A folder given again, by any path (a link, a bind mount, a letter case the
        // file system folds), is locked once, as it loads once.
        if (!own.AddIfNew(real))
            continue;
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
    const Path real = RealFolder(folder);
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
    const EntryKind place = KindOfEntry(IO::PathFromUtf8(path));
    const char* reason = place == EntryKind::Link     ? "is a link"
                         : place == EntryKind::Folder ? "is a folder"
                         : place == EntryKind::NotThere && SeemsWriteProtected(path) ? "the folder takes no new file"
                                                                                     : nullptr;
    if (reason == nullptr)
        return std::string();
    return "library folder '" + folder + "': the session lock cannot be taken (" + path + ": " + reason + ")";
}

void LibraryLocks::Release()
{
    for (const Held& held : held_)
        lock::Unlock(held.path, held.handle);
    // Emptied, so that a second call does not unlock a handle that is closed and may by then stand
    // for another file.
    held_.clear();
}

} // namespace kvhost
