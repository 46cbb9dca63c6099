#include "kvhost/library/LibraryLock.h"

#include <algorithm>
#include <filesystem>

#include "kvhost/library/WritePlace.h"
#include "kvplatform/IO.h"
#include "library/FolderLink.h"
#include "library/LockFile.h"

namespace kvhost {

namespace fs = std::filesystem;
using lock::Outcome;

namespace {

std::string LockFileIn(const fs::path& folder)
{
    return IO::Utf8FromPath(folder / LibraryLocks::kFileName);
}

std::string InUse(const std::string& what, const std::string& holder, const std::string& lockFile)
{
    return what + " is in use by another korvan session" +
           (holder.empty() ? std::string() : " (process " + holder + ")") + "; end that session first (its lock: " +
           lockFile + ")";
}

// A folder above `real` or below it (links not followed) that another session holds,
// as the refusal names it; empty when there is none. `own`: this session's folders.
std::string Overlap(const std::string& folder, const fs::path& real, const std::vector<fs::path>& own)
{
    std::string holder;
    for (fs::path above = real.parent_path(); !above.empty(); above = above.parent_path()) {
        if (std::find(own.begin(), own.end(), above) == own.end() && lock::IsHeld(LockFileIn(above), &holder))
            return InUse("library folder '" + folder + "' lies inside " + IO::Utf8FromPath(above) + ", which", holder,
                         LockFileIn(above));
        if (above == above.parent_path())
            break;
    }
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
        if (!it->is_directory(kind) || std::find(own.begin(), own.end(), it->path()) != own.end())
            continue;
        if (lock::IsHeld(LockFileIn(it->path()), &holder))
            return InUse("library folder '" + folder + "' holds " + IO::Utf8FromPath(it->path()) + ", which", holder,
                         LockFileIn(it->path()));
    }
    return std::string();
}

} // namespace

bool LibraryLocks::Take(const std::vector<std::string>& folders, std::string* refusal, std::vector<std::string>* notes,
                        std::vector<std::string>* unheld)
{
    std::vector<fs::path> taken;
    std::vector<std::string> named;  // as given, beside `taken`
    for (const std::string& folder : folders) {
        // A folder given again, by any path, is locked once, as it loads once.
        if (!LibraryPlaces(named).SameFolderAs(folder).empty())
            continue;
        std::error_code ec;
        const fs::path real = fs::weakly_canonical(fs::absolute(IO::PathFromUtf8(folder)), ec);
        taken.push_back(real);
        named.push_back(folder);
        const std::string path = LockFileIn(real);
        intptr_t handle = -1;
        bool leftBehind = false;
        std::string holder, reason;
        switch (lock::Lock(path, &handle, &leftBehind, &holder, &reason)) {
        case Outcome::Taken:
            held_.push_back(Held{path, handle});
            if (leftBehind)
                notes->push_back("library folder '" + folder + "': took over the session lock of " +
                                 (holder.empty() ? std::string("a session that") : "process " + holder + ", which") +
                                 " has ended");
            break;
        case Outcome::Busy:
            *refusal = InUse("library folder '" + folder + "'", holder, path);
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
        *refusal = Overlap(named[i], taken[i], taken);
        if (!refusal->empty()) {
            Release();
            return false;
        }
    }
    return true;
}

void LibraryLocks::Release()
{
    for (const Held& held : held_)
        lock::Unlock(held.path, held.handle);
    held_.clear();
}

} // namespace kvhost
