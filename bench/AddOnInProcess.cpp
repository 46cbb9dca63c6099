/*
 * Starts, queries and stops the add-on against a host in the same process, and plays its save
 * command with a scripted user. The constructor hands the host's call table to the core before it
 * calls the start entry point; the counts then read the catalogue through the global gManager,
 * which belongs to the process and not to the object. Failures surface as std::runtime_error.
 */
#include "AddOnInProcess.h"

#include <stdexcept>

#include "TemplatePart.h"
#include "catalogue/CollMacroManager.h"
#include "frame/AddOnState.h"
#include "korvan/sdk/HostCallTable.h"
#include "korvan/sdk/Records.h"
#include "kvplatform/Resources.h"
#include "resources/ResourceModule.h"
#include "AddOnResources.h"

// The add-on's two exports, from the core linked into this program.
extern "C" void GetExportedFuncAddrs(kvsdk::ExportedEntryRecord* record);
extern "C" int32_t SetImportedFuncAddrs(const kvsdk::HostCallTable* table);

namespace mirelo::bench {

namespace {

// What the module's load does: its resources registered once, the host's module kept active.
void RegisterAddOnResources()
{
    if (!kvtest::RegisterAddOnResources())
        throw std::runtime_error("the add-on's resources cannot be registered");
}

kvsdk::ExportedEntryRecord EntryPoints()
{
    kvsdk::ExportedEntryRecord record{};
    GetExportedFuncAddrs(&record);
    return record;
}

} // namespace

void LoadLibrary(kvhost::Host& host, const std::string& folder)
{
    // The host returns a list of problems, and an empty list means success. The exception carries
    // the first one.
    const std::vector<std::string> problems = host.LoadLibraryFolders({folder});
    if (!problems.empty())
        throw std::runtime_error("the host refused " + problems.front());
}

void AddTemplate(kvhost::Host& host)
{
    std::string error;
    if (host.AddEmbeddedFile(kvtest::TemplateFile(), &error) == 0)
        throw std::runtime_error("the host refused the template: " + error);
}

AddOnInProcess::AddOnInProcess(kvhost::Host& host) : host_(host)
{
    RegisterAddOnResources();
    const kvsdk::HostCallTable table = host.CallTable();
    if (SetImportedFuncAddrs(&table) != 0)
        throw std::runtime_error("SetImportedFuncAddrs failed");
    // A zero result alone is not enough: the counting methods dereference gManager without a
    // check, so a start that left it null is refused here.
    if (EntryPoints().startAddOn(host.Token()) != 0 || gManager == nullptr)
        throw std::runtime_error("StartAddOn failed");
}

AddOnInProcess::~AddOnInProcess()
{
    // The host outlives this object and may serve the next one, so its notification and menu
    // handlers are cleared once the add-on has stopped.
    EntryPoints().stopAddOn();
    host_.SetNotificationHandler(nullptr);
    host_.SetMenuHandler(0, nullptr);
}

int32_t AddOnInProcess::ContainerCount() const
{
    return gManager->GetContainerCount();
}

int32_t AddOnInProcess::MemberCount() const
{
    int32_t members = 0;
    for (const SCollMacroId& entry : gManager->collMacros)
        members += int32_t(entry.members.Count());
    return members;
}

// The first entry with this type name decides. An unknown name gives -1, which keeps it apart from
// an entry that has no members and gives 0.
int32_t AddOnInProcess::MemberCount(const std::string& typeName) const
{
    for (const SCollMacroId& entry : gManager->collMacros)
        if (typeName == entry.typeName)
            return int32_t(entry.members.Count());
    return -1;
}

std::vector<KV::UiEvent> AddOnInProcess::SaveSelection(const std::string& typeName, const std::string& fileName)
{
    kvhost::Plan& plan = host_.GetPlan();
    // The command works on a selection, so an empty plan gets one element. Later calls find it
    // there and add nothing.
    if (plan.Elements().empty())
        plan.Add(kvhost::PlanElement{"Regal", "Regal links", 0, 0, 0, 0.8, 0.4, 1.9, true});
    plan.SelectAll();

    // The answers are listed in the order in which the command is expected to ask: type,
    // confirming click, file name, closing alert.
    KV::ScriptedUiDriver user({"select " + typeName, "click Ausw\xC3\xA4hlen", "name " + fileName, "button 1"});
    KV::UiDriver* previous = KV::GetUiDriver();
    KV::SetUiDriver(&user);
    kvsdk::MenuParams params{};
    params.menuListId = int16_t(host_.MenuHandlerListId());
    host_.MenuHandler()(&params);
    // The driver is a local object, so the previous one goes back before the check below can throw
    // and end its lifetime.
    KV::SetUiDriver(previous);
    if (user.AnswersLeft() != 0)
        throw std::runtime_error("the save command did not ask what it should:\n" + user.Transcript());
    return user.Events();
}

} // namespace mirelo::bench
