// Starting and ending a session.
#include "kvhost/session/Session.h"

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <sstream>

#include "kvplatform/Texts.h"
#include "kvhost/session/SessionReport.h"
#include "kvplatform/IO.h"

namespace kvhost {

namespace {

std::string Hex(int32_t code)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", uint32_t(code));
    return text;
}

std::string ForTerminal(const std::string& cp1252)
{
    std::string text;
    for (char c : CHCp1252ToUtf8(cp1252)) {
        if (c != '\r')
            text += c;
    }
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

} // namespace

Session::Session(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

Session::~Session()
{
    Finish();
}

void Session::PrintEvents()
{
    events_.Print(host_, out_);
}

bool Session::Start(const RunOptions& options, KV::UiDriver& answering, KV::ScriptedUiDriver* scripted)
{
    std::string error;
    for (const std::string& folder : options.libraries) {
        std::error_code ec;
        if (!std::filesystem::is_directory(IO::PathFromUtf8(folder), ec)) {
            err_ << "korvan run: library folder '" << folder << "': not a folder\n";
            return false;
        }
    }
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
    ui_ = std::make_unique<EchoingUiDriver>(answering, scripted, out_, [this] { PrintEvents(); });
    KV::SetUiDriver(ui_.get());

    for (const std::string& problem : host_.LoadLibraryFolders(options.libraries))
        err_ << "warning: refused " << problem << "\n";
    std::vector<EmbeddedFile> files;
    if (!addOn_->EmbeddedFiles(&files, &error))
        err_ << "warning: " << error << "\n";
    for (const EmbeddedFile& file : files) {
        if (host_.AddEmbeddedFile(file, &error) == 0)
            err_ << "warning: refused the add-on's embedded file " << error << "\n";
    }
    out_ << "library: " << host_.Library().Count() << " parts\n";

    int32_t result = addOn_->SetImportedFuncAddrs(host_.CallTable());
    if (result != 0) {
        err_ << "korvan run: add-on '" << options.addOn << "': SetImportedFuncAddrs returned " << Hex(result) << "\n";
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
    started_ = true;
    out_ << "StartAddOn: " << Hex(result) << "\n";
    host_.SetNotificationHandler(addOn_->NotificationHandler(), addOn_->NotificationMask());
    host_.SetMenuHandler(addOn_->MenuHandlerListId(), addOn_->MenuHandler());
    host_.NotifyWholeLibrary();
    PrintEvents();
    return true;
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
    addOn_.reset();
    KV::SetUiDriver(nullptr);
    if (!started_)
        return;
    if (scripted_ && scripted_->AnswersLeft() > 0)
        out_ << "note: " << scripted_->AnswersLeft() << " answer(s) of the script were not asked for\n";
    WriteSessionReport(host_, out_);
}

} // namespace kvhost
