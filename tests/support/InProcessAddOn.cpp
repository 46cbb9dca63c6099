/*
 * Runs the add-on's core inside the test process, either through its exports or by setting its
 * module globals directly. A test first fills a host with parts, then starts the add-on, which
 * gets the host's call table before its start entry point runs, and then sends menu commands
 * through the host. The guard objects replace process-wide globals or the current UI driver and
 * put the earlier ones back in their destructors, so guards of one kind must end in the reverse
 * order of their creation.
 */
#include "InProcessAddOn.h"

#include <stdexcept>

#include "AddOnResources.h"
#include "TemplatePart.h"
#include "frame/AddOnState.h"

// The module's two exports, from the add-on's core linked into the program.
extern "C" void GetExportedFuncAddrs(kvsdk::ExportedEntryRecord* record);
extern "C" int32_t SetImportedFuncAddrs(const kvsdk::HostCallTable* table);

namespace kvtest {

namespace {

kvsdk::ExportedEntryRecord EntryPoints()
{
    kvsdk::ExportedEntryRecord record{};
    GetExportedFuncAddrs(&record);
    return record;
}

// The add-on's resources, registered as the module's load does.
void NeedAddOnResources()
{
    if (!RegisterAddOnResources())
        throw std::runtime_error("the add-on's resources cannot be registered");
}

} // namespace

void LoadLibraryFolder(kvhost::Host& host, const std::string& folder)
{
    const std::vector<std::string> problems = host.LoadLibraryFolders({folder});
    if (!problems.empty())
        throw std::runtime_error("the host refused " + problems.front());
}

void AddTemplate(kvhost::Host& host)
{
    std::string error;
    if (host.AddEmbeddedFile(TemplateFile(), &error) == 0)
        throw std::runtime_error("the host refused the template: " + error);
}

AddOnState::AddOnState()
    : savedCalls_(mirelo::gHostCalls), savedToken_(mirelo::gToken), savedManager_(mirelo::gManager)
{
}

// Delegating saves the old state before PointAt overwrites it. From then on the object counts as
// constructed, so its destructor restores that state even if PointAt throws.
AddOnState::AddOnState(kvhost::Host& host) : AddOnState()
{
    PointAt(host);
}

AddOnState::~AddOnState()
{
    mirelo::gHostCalls = savedCalls_;
    mirelo::gToken = savedToken_;
    mirelo::gManager = savedManager_;
}

void AddOnState::PointAt(kvhost::Host& host)
{
    PointAt(host.CallTable(), host.Token());
}

void AddOnState::PointAt(const kvsdk::HostCallTable& calls, int32_t token)
{
    mirelo::gHostCalls = calls;
    mirelo::gInitialised = true;  // as SetImportedFuncAddrs leaves it
    mirelo::gToken = token;
}

void AddOnState::SetManager(CCollMacroManager* manager)
{
    mirelo::gManager = manager;
}

StartedAddOn::StartedAddOn(kvhost::Host& host) : host_(host)
{
    NeedAddOnResources();
    const kvsdk::HostCallTable table = host.CallTable();
    if (SetImportedFuncAddrs(&table) != 0)
        throw std::runtime_error("SetImportedFuncAddrs failed");
    if (EntryPoints().startAddOn(host.Token()) != 0 || mirelo::gManager == nullptr)
        throw std::runtime_error("the add-on did not start");
    if (host.NotificationHandler() == nullptr || host.MenuHandler() == nullptr) {
        // A constructor that throws gets no destructor call, so the add-on, already started, has
        // to be stopped here.
        EntryPoints().stopAddOn();
        throw std::runtime_error("the add-on installed no handlers");
    }
}

StartedAddOn::~StartedAddOn()
{
    EntryPoints().stopAddOn();
    host_.SetNotificationHandler(nullptr);
    host_.SetMenuHandler(0, nullptr);
}

CCollMacroManager& StartedAddOn::Manager() const
{
    return *mirelo::gManager;
}

ScriptedUser::ScriptedUser(std::deque<std::string> answers)
    : KV::ScriptedUiDriver(std::move(answers)), previous_(KV::GetUiDriver())
{
    // previous_ was read in the initialiser list, before this call; in the other order the
    // destructor would reinstall this object itself.
    KV::SetUiDriver(this);
}

ScriptedUser::~ScriptedUser()
{
    KV::SetUiDriver(previous_);
}

void ScriptedUser::AddAnswers(const std::vector<std::string>& answers)
{
    for (const std::string& answer : answers)
        AddAnswer(answer);
}

std::vector<KV::AlertView> ScriptedUser::Alerts() const
{
    std::vector<KV::AlertView> alerts;
    for (const KV::UiEvent& event : Events())
        if (event.kind == KV::UiEvent::Alert)
            alerts.push_back(event.alert);
    return alerts;
}

int32_t RunMenuCommand(kvhost::Host& host)
{
    kvsdk::MenuParams params{};
    // The id is that of the menu handler set in the host, so a StartedAddOn must exist first; the
    // other fields stay zero.
    params.menuListId = int16_t(host.MenuHandlerListId());
    return host.RunMenuCommand(&params);
}

} // namespace kvtest
