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
        // The oldest entry not printed yet, of the three kinds.
        int64_t request = requests_ < journal.libraryRequests.size() ? journal.libraryRequests[requests_].sequence : -1;
        int64_t note = notifications_ < journal.notifications.size() ? journal.notifications[notifications_].sequence : -1;
        int64_t write = writes_ < journal.writes.size() ? journal.writes[writes_].sequence : -1;
        auto older = [](int64_t a, int64_t b) { return a >= 0 && (b < 0 || a < b); };
        if (older(request, note) && older(request, write)) {
            const LibraryRequestCall& call = journal.libraryRequests[requests_++];
            out << "  [add-on] 'RLPC' " << call.phase << ", " << call.modified
                << (call.phase == 0 ? "  (full refresh begins)\n"
                                    : call.modified ? "  (refresh done, library modified)\n"
                                                    : "  (refresh done, nothing modified)\n");
        } else if (older(note, write)) {
            const NotificationSent& sent = journal.notifications[notifications_++];
            out << "  [host] notification: ";
            if (sent.param == 0) {
                out << "whole library";
            } else {
                const LibraryPart* part = host.Library().Get(sent.param);
                out << "part #" << sent.param << (part ? " " + CHCp1252ToUtf8(part->fileName) : std::string());
            }
            out << (sent.slot ? ", from inside " + ServiceName(sent.slot) : std::string()) << "\n";
        } else if (write >= 0) {
            const PartWritten& written = journal.writes[writes_++];
            out << "  [host] " << ServiceName(written.slot) << " wrote #" << written.index << " "
                << CHCp1252ToUtf8(written.fileName) << (written.added ? " (new part)" : " (replaced)") << "\n";
        } else {
            return;
        }
    }
}

} // namespace kvhost
