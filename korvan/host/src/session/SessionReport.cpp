/*
 * Writes the closing report of a session from the host's journal. The writes are first gathered
 * into one PartHistory for each library index, then printed as a total and one line a part, in
 * index order. Last comes the outcome of the latest whole-library refresh that was reported as
 * ended.
 */
#include "kvhost/session/SessionReport.h"

#include <map>
#include <ostream>

#include "kvhost/session/PartListing.h"
#include "kvplatform/Texts.h"

namespace kvhost {

namespace {

struct PartHistory {
    bool added = false;
    int writes = 0;
    std::string fileName;
};

} // namespace

void WriteSessionReport(const Host& host, std::ostream& out)
{
    const HostJournal& journal = host.Journal();
    std::map<int32_t, PartHistory> parts;
    for (const PartWritten& written : journal.writes) {
        PartHistory& history = parts[written.index];
        // Once added, a part stays "added": a new part that is written twice more shows as "added,
        // written 3 times".
        history.added = history.added || written.added;
        ++history.writes;
        // Each write replaces the name, so the line shows the one from the last write.
        history.fileName = written.fileName;
    }
    int added = 0;
    for (const auto& [index, history] : parts)
        added += history.added;

    out << "session report:\n"
        << "  library parts written: " << parts.size() << " (" << journal.writes.size() << " writes), "
        << added << " of them new\n";
    for (const auto& [index, history] : parts) {
        // The index comes from the journal and may no longer have a part; the line is then printed
        // without its whereabouts.
        const LibraryPart* part = host.Library().Get(index);
        out << "    #" << index << " " << CHCp1252ToUtf8(history.fileName)
            << (history.added ? "  added" : "  rewritten") << ", written " << history.writes
            << (history.writes == 1 ? " time" : " times");
        if (part)
            out << "  (" << PartWhereabouts(host, *part) << ")";
        out << "\n";
    }
    // 'RLPC' speaks only of whole-library refreshes; a save is in the lines above.
    const LibraryRequestCall* last = nullptr;
    // Only phase 1 counts, so a refresh that began but reported no end leaves the one before it as
    // the last.
    for (const LibraryRequestCall& call : journal.libraryRequests)
        if (call.phase == 1)
            last = &call;
    out << "  the last whole-library refresh, as the add-on reported it ('RLPC'): "
        << (last == nullptr ? "none reported" : last->modified ? "library modified" : "nothing modified") << "\n";
}

} // namespace kvhost
