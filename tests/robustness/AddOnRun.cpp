/*
 * Runs the add-on against a simulated host within the test process. A run loads a library folder,
 * adds the template, hands the host's call table to the add-on and starts it through its exported
 * entry points. It then puts a recording handler in front of the add-on's own, which keeps the
 * bytes of parts named in notifications before passing these on. That handler is a static function
 * and finds its run through one global pointer, so only one run can exist at a time.
 */
#include "AddOnRun.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "TemplatePart.h"
#include "frame/AddOnState.h"
#include "korvan/sdk/HostCallTable.h"
#include "kvhost/part/LibPartFile.h"
#include "kvhost/system/FileSystem.h"
#include "kvplatform/Resources.h"
#include "resources/ResourceModule.h"
#include "AddOnResources.h"
#include "TemporaryFolder.h"

// The module's two exports, linked in from the add-on's core.
extern "C" void GetExportedFuncAddrs(kvsdk::ExportedEntryRecord* record);
extern "C" int32_t SetImportedFuncAddrs(const kvsdk::HostCallTable* table);

namespace robustness {

namespace fs = std::filesystem;

namespace {

// Not owned. Set as the constructor's last step, so a constructor that throws leaves it null and a
// new run can be tried.
AddOnRun* gRunning = nullptr;

// Asks the module afresh on each call. The record starts zeroed, so an entry the module does not
// fill in stays null.
kvsdk::ExportedEntryRecord EntryPoints()
{
    kvsdk::ExportedEntryRecord record{};
    GetExportedFuncAddrs(&record);
    return record;
}

} // namespace

// Maps each regular file to its bytes. Directories are skipped, so an empty folder leaves no trace
// in the result.
FolderBytes ReadFolder(const std::string& folder)
{
    FolderBytes files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::vector<uint8_t> bytes;
        std::string error;
        if (!kvhost::ReadWholeFile(entry.path().string(), &bytes, &error))
            throw std::runtime_error(error);
        // Relative paths with forward slashes give the same keys wherever the folder lies and on
        // each platform.
        files[entry.path().lexically_relative(folder).generic_string()] = std::move(bytes);
    }
    return files;
}

LibraryCopy::LibraryCopy(const std::string& source)
{
    folder_ = kvtest::NewTemporaryFolder("kvtest-robustness-");
    if (folder_.empty())
        throw std::runtime_error("cannot make a temporary folder");
    // Entry by entry into the new folder: copying a folder onto an existing one fails
    // with the MinGW runtime.
    for (const fs::directory_entry& entry : fs::directory_iterator(IO::PathFromUtf8(source)))
        fs::copy(entry.path(), IO::PathFromUtf8(folder_) / entry.path().filename(), fs::copy_options::recursive);
}

LibraryCopy::~LibraryCopy()
{
    // With an error code remove_all reports a failure instead of throwing, which a destructor must
    // not do.
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

void RegisterAddOnResources()
{
    if (!kvtest::RegisterAddOnResources())
        throw std::runtime_error("the add-on's resources cannot be registered");
}

// The order matters: the library, template and plan are in the host before the add-on starts, and
// the handlers can be checked only after startAddOn has installed them. Any failed step throws.
AddOnRun::AddOnRun(const std::string& libraryFolder, const std::string& planPath) : folder_(libraryFolder)
{
    if (gRunning != nullptr)
        throw std::logic_error("one add-on run at a time");
    RegisterAddOnResources();
    const std::vector<std::string> problems = host_.LoadLibraryFolders({libraryFolder});
    if (!problems.empty())
        throw std::runtime_error(problems.front());
    std::string error;
    if (host_.AddEmbeddedFile(kvtest::TemplateFile(), &error) == 0)
        throw std::runtime_error(error);
    // An empty path leaves the host's plan as it is.
    if (!planPath.empty() && !kvhost::Plan::Read(planPath, &host_.GetPlan(), &error))
        throw std::runtime_error(error);

    const kvsdk::HostCallTable table = host_.CallTable();
    SetImportedFuncAddrs(&table);
    if (EntryPoints().startAddOn(host_.Token()) != 0)
        throw std::runtime_error("the add-on did not start");
    // Fetched before the handler is replaced below. Afterwards the host would return
    // RecordingHandler, which would then call itself without end.
    addOnHandler_ = host_.NotificationHandler();
    if (addOnHandler_ == nullptr || host_.MenuHandler() == nullptr)
        throw std::runtime_error("the add-on installed no handlers");
    host_.SetNotificationHandler(&AddOnRun::RecordingHandler);
    KV::SetUiDriver(&ui_);
    gRunning = this;
}

AddOnRun::~AddOnRun()
{
    gRunning = nullptr;
    // The driver is a member of this object, so the platform must let go of it before it is
    // destroyed.
    KV::SetUiDriver(nullptr);
    EntryPoints().stopAddOn();
}

// Takes the bytes of a part just written, then hands the notification to the add-on.
int32_t AddOnRun::RecordingHandler(int32_t code, int32_t param)
{
    AddOnRun& run = *gRunning;
    // `param` is taken as a library index, with 0 for no part, and `code` is not looked at: two
    // notifications for one part record it twice. Reading comes before the add-on's handler, so
    // the bytes are those from before it reacts.
    if (const kvhost::LibraryPart* part = param != 0 ? run.host_.Library().Get(param) : nullptr) {
        std::vector<uint8_t> bytes;
        std::string error;
        // A part without a file, or one that cannot be read, is just not recorded. The add-on is
        // notified all the same.
        if (part->HasFile() && kvhost::ReadWholeFile(part->path, &bytes, &error))
            run.written_.push_back({fs::path(part->path).lexically_relative(run.folder_).generic_string(),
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
    // Answers are queued first, because the command asks its questions while RunMenuCommand is
    // still running.
    for (const std::string& answer : answers)
        ui_.AddAnswer(answer);
    kvsdk::MenuParams params{};
    params.menuListId = host_.MenuHandlerListId();
    host_.RunMenuCommand(&params);
}

// Returns the add-on's own global manager, not a copy, so it can be used only while the add-on has
// one.
CCollMacroManager& AddOnRun::Manager()
{
    return *mirelo::gManager;
}

// Copies the alerts out of the driver's event log in the order they were shown, leaving out other
// kinds of event.
std::vector<KV::AlertView> AddOnRun::Alerts() const
{
    std::vector<KV::AlertView> alerts;
    for (const KV::UiEvent& event : ui_.Events())
        if (event.kind == KV::UiEvent::Alert)
            alerts.push_back(event.alert);
    return alerts;
}

} // namespace robustness
