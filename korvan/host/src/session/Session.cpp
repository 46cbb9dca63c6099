// Starting and ending a session.
#include "kvhost/session/Session.h"

#include <cstdio>
#include <ostream>
#include <sstream>

#include "kvplatform/Debug.h"
#include "kvplatform/TerminalText.h"
#include "kvplatform/Texts.h"
#include "kvhost/library/FolderScan.h"
#include "kvhost/part/FileNames.h"
#include "kvhost/part/PartSourceFolder.h"
#include "kvhost/session/DryRunReport.h"
#include "kvhost/session/PartListing.h"
#include "kvhost/session/SessionReport.h"
#include "kvhost/system/FileSystem.h"
#include "kvhost/system/Folders.h"
#include "kvplatform/IO.h"

namespace kvhost {

namespace {

// The cast shows a negative code by its bits: -1 prints as 0xFFFFFFFF. That is ten characters and
// the closing zero, which fit into the 16.
std::string Hex(int32_t code)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", uint32_t(code));
    return text;
}

// The add-on's own texts (its name, its description) as lines for the terminal.
std::string ForTerminal(const std::string& cp1252)
{
    std::string text = KV::ForTerminal(cp1252);
    // Trailing newlines would break the line the text is put into, such as the one that starts
    // with "add-on:".
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

} // namespace

Session::Session(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

Session::~Session()
{
    Finish();
    if (dryRun_)
        IO::AllowFolderProbes(true);
}

// With a progress line, Flush also closes it, so callers can write their own text right after this
// call.
void Session::PrintEvents()
{
    if (progress_)
        progress_->Flush(host_, out_);
    else
        events_.Print(host_, out_);
}

void Session::ShowDebugLine(const char* text, void* session)
{
    // In its place among what the host did, which is printed up to now first.
    Session& self = *static_cast<Session*>(session);
    if (self.showDebug_)
        self.PrintEvents();
    std::istringstream lines(CHCp1252ToUtf8(text));
    for (std::string line; std::getline(lines, line);) {
        if (self.showDebug_)
            self.out_ << "  [debug] " << line << "\n";
        if (self.dryRun_)
            self.debugLines_.emplace_back(self.host_.Journal().lastSequence, line);
    }
}

void Session::ProbeLocks(const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders) {
        const std::string held = LibraryLocks::HeldBySession("library folder '" + folder + "'", folder, true);
        if (!held.empty())
            dryRunNotes_.push_back(held + "; the dry run reads the files as they are now");
        const std::string unheld = LibraryLocks::WhyNotHeld(folder);
        if (!unheld.empty())
            dryRunProblems_.push_back(unheld + "; a session there writes nothing");
    }
    for (const std::string& note : dryRunNotes_)
        err_ << "note: " << note << "\n";
}

// A folder given to --library that no session can read as a library.
bool Session::CheckFolders(const RunOptions& options)
{
    for (const std::string& folder : options.libraries) {
        const std::string fault = FolderFault(folder);
        if (!fault.empty()) {
            err_ << "korvan run: library folder '" << PrintableName(folder) << "': " << fault << "\n";
            return false;
        }
        if (HoldsPartSourcesOnly(folder)) {
            err_ << "korvan run: library folder '" << PrintableName(folder)
                 << "' holds part sources (.part files) and no part files (.qbm): build a library from them,\n"
                    "then give that folder to --library:\n"
                    "  korvan part build-folder '" << PrintableName(folder) << "' LIBRARY --with PATH/Mirelo-Vorlage.qbm\n"
                    "(--with names the parts they derive from, here the add-on's template, which this repository\n"
                    "keeps as mirelo/resources/Mirelo-Vorlage.qbm; `korvan part build-folder --help` tells more)\n";
            return false;
        }
    }
    if (!options.plan.empty() && IsFolder(IO::PathFromUtf8(options.plan))) {
        err_ << "korvan run: plan '" << options.plan << "': is a folder, not a plan file\n";
        return false;
    }
    return true;
}

// The session's locks on its library folders (a dry run's probe of them), and the
// writes it refuses where it holds none.
bool Session::HoldFolders(const RunOptions& options)
{
    std::string error;
    std::vector<std::string> lockNotes, unheld;
    if (dryRun_) {
        // Not even a lock file made and removed, nor a probe of whether a folder takes
        // files: either changes the folder's time.
        host_.KeepWritesInMemory();
        IO::AllowFolderProbes(false);
        ProbeLocks(options.libraries);
    } else if (!locks_.Take(options.libraries, &error, &lockNotes, &unheld)) {
        err_ << "korvan run: " << error << "\n";
        return false;
    }
    for (const std::string& note : lockNotes)
        err_ << "warning: " << note << "\n";
    // Another session could write these folders unrefused: this one writes nothing.
    for (const std::string& folder : unheld)
        err_ << "warning: " << folder << "; this session writes nothing\n";
    if (!unheld.empty())
        host_.RefuseWrites(unheld.front());
    // A lock file removed or replaced meanwhile keeps nobody out any more: from then on
    // this session writes nothing (the host asks no more once it is refused).
    host_.SetWriteCheck([this] {
        std::string lost = locks_.Lost();
        if (!lost.empty()) {
            PrintEvents();
            err_ << "warning: " << lost << "; this session writes nothing\n";
        }
        return lost;
    });
    return true;
}

void Session::PrintLoadWords(std::ostream& out, const char* indent, const std::vector<std::string>& problems,
                             const std::vector<std::string>& notes)
{
    for (const std::string& problem : problems)
        out << indent << "warning: refused " << problem << "\n";
    for (const std::string& note : notes)
        out << indent << "note: " << note << "\n";
    if (!host_.NotReadWhole().empty())
        out << indent << "warning: " << host_.NotReadWhole() << "; " << kWritesNothingUntilWhole << "\n";
}

// The library folders' parts, and the add-on's embedded files beside them.
void Session::LoadLibrary(const std::vector<std::string>& folders)
{
    std::vector<std::string> notes;
    const std::vector<std::string> problems = host_.LoadLibraryFolders(folders, &notes);
    PrintEvents();  // ends the load's progress line
    PrintLoadWords(err_, "", problems, notes);
    std::string error;
    std::vector<EmbeddedFile> files;
    if (!addOn_->EmbeddedFiles(&files, &error))
        err_ << "warning: " << error << "\n";
    for (const EmbeddedFile& file : files) {
        if (host_.AddEmbeddedFile(file, &error) == 0)
            err_ << "warning: refused the add-on's embedded file " << error << "\n";
    }
    out_ << "library: " << PartCount(host_.Library()) << "\n";
}

// The add-on's start: the call table, its description, its menus, StartAddOn, and the
// handlers it installed.
bool Session::StartAddOn(const std::string& addOnPath)
{
    int32_t result = addOn_->SetImportedFuncAddrs(host_.CallTable());
    if (result != 0) {
        err_ << "korvan run: add-on '" << addOnPath << "': SetImportedFuncAddrs returned " << Hex(result) << "\n";
        return false;
    }
    kvsdk::AddOnInfoRecord info{};
    result = addOn_->QueryAddOn(&info);
    out_ << "add-on: " << ForTerminal(info.name) << " (QueryAddOn " << result << ")\n";
    std::istringstream description(ForTerminal(info.description));
    for (std::string line; std::getline(description, line);)
        out_ << "  " << line << "\n";
    result = addOn_->RegisterMenus();
    out_ << "RegisterMenus: " << Hex(result) << ", " << addOn_->Menus().size() << " menu command(s)\n";
    result = addOn_->StartAddOn(host_.Token());
    out_ << "StartAddOn: " << Hex(result) << "\n";
    // An add-on that did not start installed nothing and is not stopped.
    if (result != 0) {
        err_ << "korvan run: add-on '" << addOnPath << "': StartAddOn returned " << Hex(result)
             << ", the add-on did not start\n";
        return false;
    }
    started_ = true;
    host_.SetNotificationHandler(addOn_->NotificationHandler(), addOn_->NotificationMask());
    host_.SetMenuHandler(addOn_->MenuHandlerListId(), addOn_->MenuHandler());
    host_.NotifyWholeLibrary();
    PrintEvents();
    return true;
}

bool Session::Start(const RunOptions& options, KV::UiDriver& answering, KV::ScriptedUiDriver* scripted)
{
    if (!CheckFolders(options))
        return false;
    dryRun_ = options.dryRun;
    jsonPath_ = options.json;
    libraries_ = options.libraries;
    if (!HoldFolders(options))
        return false;
    std::string error;
    if (!options.plan.empty() && !Plan::Read(options.plan, &host_.GetPlan(), &error)) {
        err_ << "korvan run: plan " << error << "\n";
        return false;
    }
    addOn_ = LoadedAddOn::Open(options.addOn, &error);
    if (!addOn_) {
        err_ << "korvan run: " << error << "\n";
        return false;
    }
    scripted_ = scripted;
    showDebug_ = options.debug;
    if (options.debug || dryRun_)
        DBSetSink(&Session::ShowDebugLine, this);
    else
        DBDropAll();
    if (progress_) {
        host_.Journal().beforeEntry = [this] { progress_->Update(host_, out_); };
        host_.Library().SetLoadProgress([this](size_t read, size_t all) { progress_->Load(out_, read, all); });
    }
    ui_ = std::make_unique<EchoingUiDriver>(answering, scripted, out_, [this] { PrintEvents(); });
    KV::SetUiDriver(ui_.get());
    LoadLibrary(options.libraries);
    return StartAddOn(options.addOn);
}

void Session::Finish()
{
    if (finished_)
        return;
    finished_ = true;
    if (addOn_ && started_) {
        int32_t result = addOn_->StopAddOn();
        PrintEvents();
        out_ << "StopAddOn: " << Hex(result) << "\n";
    }
    host_.SetNotificationHandler(nullptr);
    host_.SetMenuHandler(0, nullptr);
    host_.SetWriteCheck(nullptr);
    host_.Journal().beforeEntry = nullptr;
    host_.Library().SetLoadProgress(nullptr);
    addOn_.reset();
    DBSetSink(nullptr, nullptr);
    KV::SetUiDriver(nullptr);
    locks_.Release();  // the add-on is gone: nothing of this session writes any more
    if (!started_)
        return;
    if (scripted_ && scripted_->AnswersLeft() > 0)
        out_ << "note: " << scripted_->AnswersLeft() << " answer(s) of the script were not asked for\n";
    if (dryRun_)
        FinishDryRun();
    else
        WriteSessionReport(host_, out_);
    if (scripted_ == nullptr)
        return;
    if (scripted_->UnansweredCount() > 0)
        err_ << "korvan run: the script left " << scripted_->UnansweredCount()
             << " question(s) unanswered or answered them with an answer that did not fit (see \"unanswered:\")\n";
    if (scripted_->AnswersLeft() > 0)
        err_ << "korvan run: " << scripted_->AnswersLeft() << " answer(s) of the script were not asked for\n";
    scriptAnsweredAll_ = scripted_->UnansweredCount() == 0 && scripted_->AnswersLeft() == 0;
}

void Session::FinishDryRun()
{
    // The lines of the last whole-library refresh and of the work after it: what the
    // add-on says of the library as the session leaves it.
    int64_t since = 0;
    for (const LibraryRequestCall& call : host_.Journal().libraryRequests)
        if (call.phase == 0)
            since = call.sequence;
    std::vector<std::string> lines;
    for (const auto& [sequence, line] : debugLines_)
        if (sequence >= since)
            lines.push_back(line);
    const DryRunReport report = MakeDryRunReport(host_, libraries_, lines, dryRunProblems_, dryRunNotes_);
    PrintDryRunReport(report, out_);
    dryRunStatus_ = report.Status();
    if (jsonPath_.empty())
        return;
    const std::string json = DryRunReportJson(report);
    std::string error;
    if (!WriteWholeFile(jsonPath_, std::vector<uint8_t>(json.begin(), json.end()), &error)) {
        err_ << "korvan run: cannot write the report: " << error << "\n";
        dryRunStatus_ = -1;
    }
}

} // namespace kvhost
