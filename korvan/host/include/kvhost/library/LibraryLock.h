// A session's hold on its library folders: a lock file in each, so that a second
// session on the same folder is refused instead of rewriting collection macros from a
// catalogue that misses the parts the first one saves.
//
// The file ".korvan-session.lock" holds the process id of its session and carries the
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
    // reason in `refusal` and no lock kept, when a live session holds one of them. A
    // folder that takes no lock file (read-only) is used without one, with a line in
    // `notes`, as is the takeover of a lock left by a process that has ended.
    bool Take(const std::vector<std::string>& folders, std::string* refusal, std::vector<std::string>* notes);
    // Removes the lock files and releases the locks; once.
    void Release();

    static constexpr char kFileName[] = ".korvan-session.lock";

private:
    struct Held {
        std::string path;
        intptr_t handle;  // the system's: a file descriptor, or a Windows HANDLE
    };
    std::vector<Held> held_;
};

} // namespace kvhost
