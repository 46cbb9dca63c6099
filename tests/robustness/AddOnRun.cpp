/*
 * Runs the add-on against a host in this process and records part files as they are written. The
 * constructor loads library, template and plan, starts the add-on and then puts a recording
 * handler in front of the one the host had. A notification that names a part with a file has its
 * bytes copied before the call is forwarded.
 */
#include "AddOnRun.h"

#include <filesystem>
#include <stdexcept>

#include "kvhost/system/FileSystem.h"

namespace robustness {

namespace {

// The handler is a static function without a context argument, so it finds its run here.
AddOnRun* gRunning = nullptr;

} // namespace

AddOnRun::AddOnRun(const std::string& libraryFolder, const std::string& planPath) : folder_(libraryFolder)
{
    if (gRunning != nullptr)
        throw std::logic_error("one add-on run at a time");
    kvtest::LoadLibraryFolder(host_, libraryFolder);
    kvtest::AddTemplate(host_);
    std::string error;
    if (!planPath.empty() && !kvhost::Plan::Read(planPath, &host_.GetPlan(), &error))
        throw std::runtime_error(error);
    addOn_.emplace(host_);
    // Read after the start, so that it is the handler in place once the add-on runs.
    addOnHandler_ = host_.NotificationHandler();
    host_.SetNotificationHandler(&AddOnRun::RecordingHandler);
    // Set last: if the constructor throws, no destructor runs to clear it, and later runs would be
    // refused.
    gRunning = this;
}

AddOnRun::~AddOnRun()
{
    gRunning = nullptr;
    addOn_.reset();
}

// Takes the bytes of a part just written, then hands the notification to the add-on.
int32_t AddOnRun::RecordingHandler(int32_t code, int32_t param)
{
    AddOnRun& run = *gRunning;
    if (const kvhost::LibraryPart* part = param != 0 ? run.host_.Library().Get(param) : nullptr) {
        std::vector<uint8_t> bytes;
        std::string error;
        if (part->HasFile() && kvhost::ReadWholeFile(part->path, &bytes, &error))
            run.written_.push_back({std::filesystem::path(part->path).lexically_relative(run.folder_).generic_string(),
                                    std::move(bytes)});
    }
    return run.addOnHandler_(code, param);
}

void AddOnRun::WholeLibraryNotification()
{
    host_.NotifyWholeLibrary();
}

void AddOnRun::SaveCommand(const std::vector<std::string>& answers)
{
    user_.AddAnswers(answers);
    kvtest::RunMenuCommand(host_);
}

CCollMacroManager& AddOnRun::Manager()
{
    return addOn_->Manager();
}

std::vector<KV::AlertView> AddOnRun::Alerts() const
{
    return user_.Alerts();
}

} // namespace robustness
