// What the host saw during a session: the add-on's 'RLPC' requests, the notifications
// the host sent, the library parts its services wrote and the writes they refused.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kvhost {

// Every entry carries its place in the order of everything the journal holds.
struct LibraryRequestCall {
    int64_t sequence = 0;
    int32_t phase = 0;     // 0 before a full refresh, 1 after it
    int32_t modified = 0;  // after: 1 when the add-on changed library parts
};

struct NotificationSent {
    int64_t sequence = 0;
    int32_t param = 0;     // 0: the whole library, else a library index
    int slot = 0;          // the service it was sent from, 0 when from outside any
};

struct PartWritten {
    int64_t sequence = 0;
    int32_t index = 0;
    bool added = false;    // appended to the library, not written over a loaded part
    int slot = 0;          // the service that wrote it
    std::string fileName;  // Windows-1252
    std::string path;      // UTF-8
};

struct WriteRefused {
    int64_t sequence = 0;
    int slot = 0;          // the service that refused it
    std::string message;   // "<file>: <reason>", the file in UTF-8
};

// A section of a library part that the add-on read (GetLibPartSection): how the
// host sees the add-on check a part.
struct SectionRead {
    int64_t sequence = 0;
    int32_t index = 0;
};

struct HostJournal {
    std::vector<LibraryRequestCall> libraryRequests;
    bool libraryModified = false;   // some 'RLPC' after a refresh reported a change
    std::vector<NotificationSent> notifications;
    std::vector<PartWritten> writes;
    std::vector<WriteRefused> refusals;
    std::vector<SectionRead> sectionReads;
    int32_t overwriteAnnouncements = 0;  // 'OWLP' requests

    int64_t lastSequence = 0;
    // Called before each new entry, so that a watcher can show long work going on;
    // the entries before it are all in place.
    std::function<void()> beforeEntry;

    int64_t NextSequence()
    {
        if (beforeEntry)
            beforeEntry();
        return ++lastSequence;
    }
    void Clear()
    {
        std::function<void()> watcher = std::move(beforeEntry);
        *this = HostJournal();
        beforeEntry = std::move(watcher);
    }
};

} // namespace kvhost
