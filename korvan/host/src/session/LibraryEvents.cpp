/*
 * Prints the host's journal as readable lines, each entry once and in the order of the sequence
 * numbers. JournalCursor merges the journal's separate lists and remembers its place in each,
 * while EventLines turns the entries it is handed into text. LibraryEventPrinter keeps the cursor
 * between calls, so a later Print goes on where the last one stopped. A write and the notification
 * that directly follows it share one line.
 */
#include "kvhost/session/LibraryEvents.h"

#include <algorithm>
#include <ostream>

#include "korvan/sdk/HostCallTable.h"
#include "kvplatform/Texts.h"

namespace kvhost {

// Requests known by a four-character code are shown by that code in quotes; a slot without a case
// falls back to its number.
std::string ServiceName(int slot)
{
    using namespace kvsdk;
    switch (slot) {
    case kSlotApplicationRequest: return "ApplicationRequest";
    case kSlotDialogRequest: return "'SLPD'";
    case kSlotLibPartRequest: return "LibPartRequest";
    case kSlotFileRequest: return "'SAVE'";
    case kSlotLibraryRequest: return "'RLPC'";
    case kSlotGetLibPartCount: return "GetLibPartCount";
    case kSlotSearchLibPart: return "SearchLibPart";
    case kSlotGetLibPart: return "GetLibPart";
    case kSlotGetLibPartParams: return "GetLibPartParams";
    case kSlotGetLibPartSection: return "GetLibPartSection";
    case kSlotBuildParamSection: return "BuildParamSection";
    case kSlotCreateLibPart: return "CreateLibPart";
    case kSlotAddLibPartSection: return "AddLibPartSection";
    case kSlotUpdateLibPartSection: return "UpdateLibPartSection";
    case kSlotFinishLibPart: return "FinishLibPart";
    case kSlotGetSelectionInfo: return "GetSelectionInfo";
    default: return "slot " + std::to_string(slot);
    }
}

std::string WriteLine(const PartWritten& written)
{
    // The file name is Windows-1252 in the journal and is converted for the UTF-8 output.
    return "  [host] " + ServiceName(written.slot) + " wrote #" + std::to_string(written.index) + " " +
           CHCp1252ToUtf8(written.fileName) + (written.added ? " (new part)" : " (replaced)");
}

std::string RefusalLine(const WriteRefused& refused)
{
    return "  [host] " + ServiceName(refused.slot) + " wrote nothing: " + refused.message;
}

// Merges the five lists by sequence number, which relies on each list being in ascending order.
// With a write at 2, a notification at 3 and a request at 4, they are visited in just that order,
// although they come from three lists. The positions are members, so a second call visits only
// entries added since.
void JournalCursor::VisitNew(const HostJournal& journal, JournalVisitor& visitor)
{
    for (;;) {
        // The oldest entry not visited yet, of the five kinds.
        const int64_t request =
            requests_ < journal.libraryRequests.size() ? journal.libraryRequests[requests_].sequence : -1;
        const int64_t note =
            notifications_ < journal.notifications.size() ? journal.notifications[notifications_].sequence : -1;
        const int64_t write = writes_ < journal.writes.size() ? journal.writes[writes_].sequence : -1;
        const int64_t read = reads_ < journal.sectionReads.size() ? journal.sectionReads[reads_].sequence : -1;
        const int64_t refusal = refusals_ < journal.refusals.size() ? journal.refusals[refusals_].sequence : -1;
        // -1 marks a list with no entries left; the loop ends when all five are at -1.
        int64_t oldest = -1;
        for (int64_t sequence : {request, note, write, read, refusal})
            if (sequence >= 0 && (oldest < 0 || sequence < oldest))
                oldest = sequence;
        if (oldest < 0)
            return;
        // The position moves on as the entry is handed over, so each round uses up exactly one
        // entry.
        if (oldest == request)
            visitor.Request(journal.libraryRequests[requests_++]);
        else if (oldest == note)
            visitor.Notification(journal.notifications[notifications_++]);
        else if (oldest == write)
            visitor.Write(journal.writes[writes_++]);
        else if (oldest == read)
            visitor.Read(journal.sectionReads[reads_++]);
        else
            visitor.Refusal(journal.refusals[refusals_++]);
    }
}

namespace {

// Read is not overridden here, so section reads move the cursor on but get no line from this
// class.
class EventLines : public JournalVisitor {
public:
    EventLines(const Host& host, std::ostream& out) : host_(host), out_(out) {}

    void Request(const LibraryRequestCall& call) override
    {
        // Phase 0 gives the same text whatever `modified` holds; the value itself is still printed
        // before it.
        out_ << "  [add-on] 'RLPC' " << call.phase << ", " << call.modified
             << (call.phase == 0 ? "  (full refresh begins)\n"
                                 : call.modified ? "  (refresh done, library modified)\n"
                                                 : "  (refresh done, nothing modified)\n");
    }

    void Notification(const NotificationSent& sent) override
    {
        // This one already stands on its write's line. The write has the lower sequence number and
        // was therefore visited first.
        if (sent.sequence == folded_)
            return;
        out_ << "  [host] notification: ";
        if (sent.param == 0) {
            out_ << "whole library";
        } else {
            // The part is looked up when the line is printed, not when the notification was sent,
            // so an index that is empty by now is shown by its number alone.
            const LibraryPart* part = host_.Library().Get(sent.param);
            out_ << "part #" << sent.param << (part ? " " + CHCp1252ToUtf8(part->fileName) : std::string());
        }
        // Slot 0 names no service, and the ending is left out.
        out_ << (sent.slot ? ", from inside " + ServiceName(sent.slot) : std::string()) << "\n";
    }

    // The notification that a write sends from inside its service goes on the write's
    // line: one line per write keeps the transcript readable.
    void Write(const PartWritten& written) override
    {
        const std::vector<NotificationSent>& sent = host_.Journal().notifications;
        // A binary search, valid because notifications are in ascending sequence. For a write at 7
        // it finds the first notification at 8 or later.
        const auto next = std::lower_bound(sent.begin(), sent.end(), written.sequence + 1,
                                           [](const NotificationSent& n, int64_t sequence) { return n.sequence < sequence; });
        // Only the very next entry of the journal counts, and it must name the same part and slot.
        // A notification at 9 after a write at 7, or one for another part, keeps its own line.
        const bool notified = next != sent.end() && next->sequence == written.sequence + 1 &&
                              next->param == written.index && next->slot == written.slot;
        // One remembered number is enough, since the folded notification is the next entry
        // visited.
        if (notified)
            folded_ = next->sequence;
        out_ << WriteLine(written) << (notified ? ", notification sent" : "") << "\n";
    }
    void Refusal(const WriteRefused& refused) override { out_ << RefusalLine(refused) << "\n"; }

private:
    const Host& host_;
    std::ostream& out_;
    int64_t folded_ = -1;  // the notification printed on its write's line
};

} // namespace

void LibraryEventPrinter::Print(const Host& host, std::ostream& out)
{
    // Made anew for each call; only the cursor has to outlast it.
    EventLines lines(host, out);
    cursor_.VisitNew(host.Journal(), lines);
}

} // namespace kvhost
