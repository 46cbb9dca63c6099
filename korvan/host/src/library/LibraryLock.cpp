#include "kvhost/library/LibraryLock.h"

#include <algorithm>
#include <filesystem>

#include "kvplatform/IO.h"
#include "library/LockFile.h"

namespace kvhost {

namespace fs = std::filesystem;
using lock::Outcome;

bool LibraryLocks::Take(const std::vector<std::string>& folders, std::string* refusal, std::vector<std::string>* notes)
{
    std::vector<fs::path> taken;
    for (const std::string& folder : folders) {
        std::error_code ec;
        const fs::path real = fs::weakly_canonical(fs::absolute(IO::PathFromUtf8(folder)), ec);
        if (std::find(taken.begin(), taken.end(), real) != taken.end())
            continue;
        taken.push_back(real);
        const std::string path = IO::Utf8FromPath(real / kFileName);
        intptr_t handle = -1;
        std::string holder, reason;
        switch (lock::Lock(path, &handle, &holder, &reason)) {
        case Outcome::Taken:
            held_.push_back(Held{path, handle});
            if (!holder.empty())
                notes->push_back("library folder '" + folder + "': took over the session lock of process " + holder +
                                 ", which has ended");
            break;
        case Outcome::Busy:
            *refusal = "library folder '" + folder + "' is in use by another korvan session" +
                       (holder.empty() ? std::string() : " (process " + holder + ")") +
                       "; end that session first (its lock: " + path + ")";
            Release();
            return false;
        case Outcome::NoLockFile:
            notes->push_back("library folder '" + folder + "': no session lock (" + path + ": " + reason +
                             "); another session on it is not refused");
            break;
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
