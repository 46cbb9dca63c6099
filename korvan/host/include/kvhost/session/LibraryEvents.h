// What the host's journal gained since the last look: notifications sent, parts
// written and writes refused, sections read, the add-on's 'RLPC' requests, in the order they happened;
// printed line by line for a transcript.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

#include "kvhost/services/Host.h"

namespace kvhost {

// The name of the service in `slot`, for messages ("FinishLibPart", "'SAVE'").
std::string ServiceName(int slot);

// "  [host] 'SAVE' wrote #11 Mein Regal.qbm (new part)"
std::string WriteLine(const PartWritten& written);

// "  [host] 'SAVE' wrote nothing: Regale/Neu.qbm: cannot write (No space left on device)"
std::string RefusalLine(const WriteRefused& refused);

class JournalVisitor {
public:
    virtual ~JournalVisitor() = default;
    virtual void Request(const LibraryRequestCall&) {}
    virtual void Notification(const NotificationSent&) {}
    virtual void Write(const PartWritten&) {}
    virtual void Read(const SectionRead&) {}
    virtual void Refusal(const WriteRefused&) {}
};

// Hands the journal's entries to a visitor in the order they happened, each once.
class JournalCursor {
public:
    void VisitNew(const HostJournal& journal, JournalVisitor& visitor);

private:
    size_t requests_ = 0, notifications_ = 0, writes_ = 0, reads_ = 0, refusals_ = 0;
};

// One line per entry, but a part's notification sent from inside the write of that
// part ends the write's line (", notification sent").
class LibraryEventPrinter {
public:
    void Print(const Host& host, std::ostream& out);

private:
    JournalCursor cursor_;
};

} // namespace kvhost
