#include "kvhost/library/LibraryLock.h"

#include <algorithm>
#include <filesystem>

#include "kvplatform/IO.h"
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

// A folder above `real` that another session holds, as the refusal names it (`what`:
// the folder as given, or what lies in it); empty when there is none. `own`: this
// session's folders.
std::string HeldAbove(const std::string& what, const fs::path& real, const std::vector<fs::path>& own)
{
    std::string holder;
    for (fs::path above = real.parent_path(); !above.empty(); above = above.parent_path()) {
        if (std::find(own.begin(), own.end(), above) == own.end() && lock::IsHeld(LockFileIn(above), &holder))
            return InUse(what + " lies inside " + IO::Utf8FromPath(above) + ", which", holder, LockFileIn(above));
        if (above == above.parent_path())
            break;
    }
    return std::string();
}

// The same for a folder below `real` (links not followed).
std::string HeldBelow(const std::string& what, const fs::path& real, const std::vector<fs::path>& own)
{
    std::string holder;
    std::error_code ec;
    fs::recursive_directory_iterator it(real, fs::directory_options::skip_permission_denied, ec);
    for (fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        if (it->is_symlink(kind) || !it->is_directory(kind) ||
            std::find(own.begin(), own.end(), it->path()) != own.end())
            continue;
        if (lock::IsHeld(LockFileIn(it->path()), &holder))
            return InUse(what + " holds " + IO::Utf8FromPath(it->path()) + ", which", holder, LockFileIn(it->path()));
    }
    return std::string();
}

// A folder above `real` or below it that another session holds, as the refusal names it.
std::string Overlap(const std::string& folder, const fs::path& real, const std::vector<fs::path>& own)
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
    std::vector<fs::path> taken;
    std::vector<std::string> named;  // as given, beside `taken`
    for (const std::string& folder : folders) {
        const fs::path real = RealFolder(folder);
        if (std::find(taken.begin(), taken.end(), real) != taken.end())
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
    std::string holder;
    if (lock::IsHeld(LockFileIn(real), &holder))
        return InUse(what + " lies in " + IO::Utf8FromPath(real) + ", which", holder, LockFileIn(real));
    const std::string above = HeldAbove(what, real, {});
    return above.empty() && andInside ? HeldBelow(what, real, {}) : above;
}

void LibraryLocks::Release()
{
    for (const Held& held : held_)
        lock::Unlock(held.path, held.handle);
    held_.clear();
}

} // namespace kvhost
