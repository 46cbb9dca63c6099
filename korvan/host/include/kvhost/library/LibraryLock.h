// A session's hold on its library folders: a lock file in each, so that a second
// session on the same folder, or on one above or below it, is refused instead of
// rewriting collection macros from a catalogue that misses the parts the first one
// saves.
//
// The file ".korvan-session.lock", readable to everyone, holds the process id of its
// session, with where that id means it and when the process started, and carries the
// system's file lock for as long as the session runs; the session removes it when it
// ends. A process that ends without that (killed, crashed) leaves the file, but the
// system releases its lock with the process, and the next session takes it over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvhost {

class LibraryLocks {
public:
    LibraryLocks() = default;
    ~LibraryLocks() { Release(); }
    LibraryLocks(const LibraryLocks&) = delete;
    LibraryLocks& operator=(const LibraryLocks&) = delete;

    // Takes the lock of every folder (a folder named twice, once). False, with the
    // reason in `refusal` and no lock kept, when a live session holds one of them, or
    // a folder above or below one of them (folders compared by identity: a link, a bind
    // mount or another spelling of a path is the same folder), or when the lock of such
    // a folder above or below cannot be read to ask. The takeover of a lock left by a process that has ended is
    // noted in `notes`. A folder whose lock cannot be held at all (no lock file can be
    // made there, or its place is a link or a folder) is named with the reason in
    // `unheld`: such a session must not write.
    bool Take(const std::vector<std::string>& folders, std::string* refusal, std::vector<std::string>* notes,
              std::vector<std::string>* unheld);
    // Removes the lock files and releases the locks; once.
    void Release();
    // Asked before a write: the first folder whose lock file is no longer the one held
    // (removed, or another file in its place: a clean-up, a second session after it),
    // as the reason why this session must write nothing more; empty while all are.
    std::string Lost() const;

    // For a writer that is no session (korvan part build): the running session that
    // holds `folder` or a folder above it, or, with `andInside`, one inside it, as a
    // refusal naming `what` is written; empty when none does.
    static std::string HeldBySession(const std::string& what, const std::string& folder, bool andInside);

    // For a dry run, which takes no lock and makes no file: why a session could not hold
    // the lock of `folder` (its place is a link or a folder, or the folder takes no new
    // file, as far as the system tells without a try: SeemsWriteProtected), in the
    // words of Take's `unheld`; empty when nothing says so.
    static std::string WhyNotHeld(const std::string& folder);

    static constexpr char kFileName[] = ".korvan-session.lock";

private:
    struct Held {
        std::string folder;  // as given
        std::string path;
        intptr_t handle;  // the system's: a file descriptor, or a Windows HANDLE
    };
    std::vector<Held> held_;
};

} // namespace kvhost
