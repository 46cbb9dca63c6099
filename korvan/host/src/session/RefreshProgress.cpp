/*
 * Keeps one terminal line up to date, redrawn in place, while the library folders load or a
 * whole-library refresh runs. Update and Load store what the drawing needs; Update then has the
 * cursor hand the new journal entries to Request, Write, Refusal and Read. Inside a refresh, reads
 * and writes only change the counts; a write outside one, and a refusal at any time, gets a line
 * of its own. Text that must stand alone is written after EndLine, or it would run on behind the
 * open line.
 */
#include "kvhost/session/RefreshProgress.h"

#include <ostream>

#include "kvhost/session/PartListing.h"

namespace kvhost {

namespace {

// Back to the line's start and clear it: the line is drawn anew in place.
const char kRedraw[] = "\r\x1b[K";

} // namespace

void RefreshProgress::Update(const Host& host, std::ostream& out)
{
    host_ = &host;
    out_ = &out;
    EndLoad();  // the load writes nothing to the journal: whatever comes now follows it
    cursor_.VisitNew(host.Journal(), *this);
    // The counts are already up to date; only the drawing is held back, so that many quick entries
    // do not each redraw the line.
    if (refreshing_ && std::chrono::steady_clock::now() - drawn_ >= kRedrawEvery)
        Draw(" …");
}

void RefreshProgress::Flush(const Host& host, std::ostream& out)
{
    Update(host, out);
    // Drawn however recent the last draw was, so the line that is left behind shows the current
    // counts.
    if (refreshing_)
        Draw(" …");
    EndLine();
}

void RefreshProgress::Load(std::ostream& out, size_t read, size_t all)
{
    out_ = &out;
    // The first call of a load closes a refresh line still open and draws at once; the calls after
    // it wait for kRedrawEvery.
    const bool first = !loading_;
    if (first)
        EndLine();
    loading_ = true;
    loadRead_ = read;
    loadAll_ = all;
    if (first || std::chrono::steady_clock::now() - drawn_ >= kRedrawEvery)
        DrawLoad(" …");
}

void RefreshProgress::EndLoad()
{
    if (!loading_)
        return;
    loading_ = false;
    DrawLoad("; done");
    EndLine();
}

void RefreshProgress::Request(const LibraryRequestCall& call)
{
    // Phase 0 opens a refresh and any other phase closes it. The counts start again here, so they
    // cover one refresh only.
    if (call.phase == 0) {
        EndLine();
        refreshing_ = true;
        checked_.clear();
        rewritten_.clear();
        writes_ = 0;
        Draw(" …");
        return;
    }
    refreshing_ = false;
    Draw(call.modified ? "; done, library modified" : "; done, nothing modified");
    EndLine();
}

void RefreshProgress::Write(const PartWritten& written)
{
    if (!refreshing_) {
        EndLine();
        *out_ << WriteLine(written) << "\n";
        return;
    }
    // Parts and writes are counted apart: one part written twice shows as "1 rewritten (2
    // writes)".
    rewritten_.insert(written.index);
    ++writes_;
}

// A refused write is never folded into the line: the user must see the file and why.
void RefreshProgress::Refusal(const WriteRefused& refused)
{
    EndLine();
    *out_ << RefusalLine(refused) << "\n";
    if (refreshing_)
        Draw(" …");
}

void RefreshProgress::Read(const SectionRead& read)
{
    if (refreshing_)
        checked_.insert(read.index);
}

void RefreshProgress::Draw(const char* state)
{
    Redraw("  refresh of " + PartCount(host_->Library()) + ": " + std::to_string(checked_.size()) + " checked, " +
           std::to_string(rewritten_.size()) + " rewritten (" + std::to_string(writes_) +
           (writes_ == 1 ? " write" : " writes") + ")" + state);
}

void RefreshProgress::DrawLoad(const char* state)
{
    Redraw("  load of the library folders: " + std::to_string(loadRead_) + " of " + std::to_string(loadAll_) +
           " part files read" + state);
}

void RefreshProgress::Redraw(const std::string& line)
{
    *out_ << kRedraw << line << std::flush;
    lineOpen_ = true;
    drawn_ = std::chrono::steady_clock::now();
}

void RefreshProgress::EndLine()
{
    // With no line open nothing is written, so callers need not know whether one is.
    if (lineOpen_)
        *out_ << "\n";
    lineOpen_ = false;
}

} // namespace kvhost
