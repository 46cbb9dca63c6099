// A `korvan run` session: an add-on loaded from its module file into a host with a
// library and a plan, started and sent the whole-library notification, then driven
// by commands, one a line (CommandHelp lists them). A script mixes commands and
// answers:
//
//     select "Seitenwand links" 4        plan elements by name or number
//     answer select Regal-Container      answers for the questions of the next
//     answer click Auswählen             command, in the order they are asked
//     answer name Mein Regal
//     answer button 1
//     menu                               the add-on's menu command asks them
//
// Blank lines and lines starting with "#" are skipped. At the end the add-on is
// stopped and unloaded and the session reports what changed in the library.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "kvhost/library/LibraryLock.h"
#include "kvhost/loader/AddOnLoader.h"
#include "kvhost/services/Host.h"
#include "kvhost/session/EchoingUiDriver.h"
#include "kvhost/session/LibraryEvents.h"
#include "kvhost/session/RefreshProgress.h"
#include "kvhost/session/RunOptions.h"

namespace kvhost {

class Session {
public:
    Session(std::ostream& out, std::ostream& err);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Before Start: the library's events as a progress line for a person at a
    // terminal (RefreshProgress), not as the transcript.
    void ShowProgress() { progress_ = std::make_unique<RefreshProgress>(); }

    // `answering` answers the add-on's questions; `scripted` is it when the answers
    // come from a script. False, with a message naming the file and the problem on
    // the error stream, when the add-on, a library folder or the plan cannot be used,
    // or another session holds a library folder, one inside it or one above it
    // (LibraryLocks). A session that cannot hold a folder's lock runs with every write
    // refused (Host::RefuseWrites), and says so on the error stream; so does a session
    // from the first write on that finds a lock file of its own removed or replaced.
    bool Start(const RunOptions& options, KV::UiDriver& answering, KV::ScriptedUiDriver* scripted);

    enum class Outcome { Continue, Quit, Failed };
    Outcome Execute(const std::string& line, std::string* error);

    // Stops and unloads the add-on and prints the report; once. When the answers came
    // from a script, the error stream says whether a question went unanswered (or got
    // an answer that did not fit) and whether answers were left over.
    void Finish();
    // After Finish: false when the script left a question unanswered or an answer unused.
    bool ScriptAnsweredAll() const { return scriptAnsweredAll_; }
    // After Finish of a dry run (RunOptions::dryRun): DryRunReport::Status, or -1 when
    // no report was made (the session did not start, or its JSON file cannot be written).
    int DryRunStatus() const { return dryRunStatus_; }

    Host& GetHost() { return host_; }

    // The commands, one line each, for `help` and the usage text.
    static const char* CommandHelp();

    // Said after the reason whenever a load misses a folder (Host::NotReadWhole).
    static constexpr char kWritesNothingUntilWhole[] = "this session writes nothing until a reload reads it whole";

private:
    // The steps of Start, in their order; each false one has said why on err_.
    bool CheckFolders(const RunOptions& options);
    bool HoldFolders(const RunOptions& options);
    void LoadLibrary(const std::vector<std::string>& folders);
    bool StartAddOn(const std::string& addOnPath);
    // What a load of the library said, each line after `indent`: the files it refused,
    // its notes, and that the session writes nothing when it did not read the library whole.
    void PrintLoadWords(std::ostream& out, const char* indent, const std::vector<std::string>& problems,
                        const std::vector<std::string>& notes);
    void PrintEvents();
    // A dry run's start instead of the locks: probes other sessions' locks and whether
    // one could be held, reading only.
    void ProbeLocks(const std::vector<std::string>& folders);
    void FinishDryRun();
    // The debug output's sink for the length of the session (context: the session, or
    // null to drop it).
    static void ShowDebugLine(const char* text, void* session);
    void PrintSelection();
    // The commands of Execute that are more than a call.
    Outcome RunMenuCommand(std::string* error);
    Outcome SelectElements(const std::vector<std::string>& words, std::string* error);
    void PrintPlan();
    Outcome QueueAnswer(const std::string& answer, std::string* error);
    void Reload();
    Outcome Show(const std::string& rest, const std::vector<std::string>& words, std::string* error);

    std::ostream& out_;
    std::ostream& err_;
    LibraryLocks locks_;  // held from the start to the end of the session
    Host host_;
    std::unique_ptr<LoadedAddOn> addOn_;
    std::unique_ptr<EchoingUiDriver> ui_;
    KV::ScriptedUiDriver* scripted_ = nullptr;
    LibraryEventPrinter events_;
    std::unique_ptr<RefreshProgress> progress_;
    bool started_ = false;
    bool finished_ = false;
    bool scriptAnsweredAll_ = true;
    // The debug output: shown (--debug), and kept for a dry run's report with the
    // journal's sequence at the time, so that the report reads those of the last
    // whole-library refresh and after.
    bool showDebug_ = false;
    bool dryRun_ = false;
    std::string jsonPath_;
    std::vector<std::string> libraries_;
    std::vector<std::pair<int64_t, std::string>> debugLines_;
    std::vector<std::string> dryRunProblems_, dryRunNotes_;
    int dryRunStatus_ = -1;
};

} // namespace kvhost
