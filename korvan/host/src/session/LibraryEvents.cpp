#include "kvhost/session/LibraryEvents.h"

#include <ostream>

#include "korvan/sdk/HostCallTable.h"
#include "kvplatform/Texts.h"

namespace kvhost {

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

void LibraryEventPrinter::Print(const Host& host, std::ostream& out)
{
    const HostJournal& journal = host.Journal();
    for (;;) {
        // The oldest entry not printed yet, of the four kinds.
        int64_t request = requests_ < journal.libraryRequests.size() ? journal.libraryRequests[requests_].sequence : -1;
        int64_t note = notifications_ < journal.notifications.size() ? journal.notifications[notifications_].sequence : -1;
        int64_t write = writes_ < journal.writes.size() ? journal.writes[writes_].sequence : -1;
        int64_t refusal = refusals_ < journal.refusals.size() ? journal.refusals[refusals_].sequence : -1;
        int64_t next = -1;
        for (int64_t sequence : {request, note, write, refusal}) {
            if (sequence >= 0 && (next < 0 || sequence < next))
                next = sequence;
        }
        if (next < 0)
            return;
        if (next == request) {
            const LibraryRequestCall& call = journal.libraryRequests[requests_++];
            out << "  [add-on] 'RLPC' " << call.phase << ", " << call.modified
                << (call.phase == 0 ? "  (full refresh begins)\n"
                                    : call.modified ? "  (refresh done, library modified)\n"
                                                    : "  (refresh done, nothing modified)\n");
        } else if (next == note) {
            const NotificationSent& sent = journal.notifications[notifications_++];
            out << "  [host] notification: ";
            if (sent.param == 0) {
                out << "whole library";
            } else {
                const LibraryPart* part = host.Library().Get(sent.param);
                out << "part #" << sent.param << (part ? " " + CHCp1252ToUtf8(part->fileName) : std::string());
            }
            out << (sent.slot ? ", from inside " + ServiceName(sent.slot) : std::string()) << "\n";
        } else if (next == write) {
            const PartWritten& written = journal.writes[writes_++];
            out << "  [host] " << ServiceName(written.slot) << " wrote #" << written.index << " "
                << CHCp1252ToUtf8(written.fileName) << (written.added ? " (new part)" : " (replaced)") << "\n";
        } else {
            const WriteRefused& refused = journal.refusals[refusals_++];
            out << "  [host] " << ServiceName(refused.slot) << " wrote nothing: " << refused.message << "\n";
        }
    }
}

} // namespace kvhost
