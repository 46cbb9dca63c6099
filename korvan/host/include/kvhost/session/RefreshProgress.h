// The library's events for a person at a terminal: the load of the library folders
// and a whole-library refresh as one line each, redrawn in place (part files read, of
// all found; parts checked and rewritten, of all the library's parts), ended by its
// outcome; writes outside a refresh (a save) and every refused write one line each.
// Notifications
// and the 'RLPC' requests themselves are left to the transcript (--trace).
#pragma once

#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <unordered_set>

#include "kvhost/session/LibraryEvents.h"

namespace kvhost {

class RefreshProgress : private JournalVisitor {
public:
    // Takes in what the journal gained; the line is redrawn at most every
    // `kRedrawEvery`, so that a terminal keeps up with a hundred thousand parts.
    void Update(const Host& host, std::ostream& out);
    // Takes in everything and leaves the cursor at the start of a fresh line, with a
    // refresh still going shown as far as it got (before a question, at the end).
    void Flush(const Host& host, std::ostream& out);
    // The load of the library folders so far (LoadedLibrary::SetLoadProgress); the
    // next Update or Flush ends its line.
    void Load(std::ostream& out, size_t read, size_t all);

    static constexpr std::chrono::milliseconds kRedrawEvery{100};

private:
    void Request(const LibraryRequestCall& call) override;
    void Write(const PartWritten& written) override;
    void Read(const SectionRead& read) override;
    void Refusal(const WriteRefused& refused) override;
    void Draw(const char* state);
    void DrawLoad(const char* state);
    void Redraw(const std::string& line);
    void EndLoad();
    void EndLine();

    JournalCursor cursor_;
    const Host* host_ = nullptr;
    std::ostream* out_ = nullptr;
    bool refreshing_ = false;
    bool loading_ = false;
    size_t loadRead_ = 0, loadAll_ = 0;
    bool lineOpen_ = false;           // a progress line is drawn and not ended
    std::unordered_set<int32_t> checked_, rewritten_;
    size_t writes_ = 0;
    std::chrono::steady_clock::time_point drawn_{};
};

} // namespace kvhost
