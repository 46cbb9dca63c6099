/*
 * Counts what the started add-on has catalogued by walking its collection list directly, and plays
 * one save command through its menu handler with scripted answers. The save first makes sure that
 * the host's plan has a selection.
 */
#include "AddOnInProcess.h"

#include <stdexcept>

#include "catalogue/CollMacroManager.h"
#include "korvan/sdk/Records.h"

namespace mirelo::bench {

AddOnInProcess::AddOnInProcess(kvhost::Host& host) : host_(host), addOn_(host) {}

AddOnInProcess::~AddOnInProcess() = default;

int32_t AddOnInProcess::ContainerCount() const
{
    return addOn_.Manager().GetContainerCount();
}

int32_t AddOnInProcess::MemberCount() const
{
    int32_t members = 0;
    for (const SCollMacroId& entry : addOn_.Manager().collMacros)
        members += int32_t(entry.members.Count());
    return members;
}

int32_t AddOnInProcess::MemberCount(const std::string& typeName) const
{
    for (const SCollMacroId& entry : addOn_.Manager().collMacros)
        if (typeName == entry.typeName)
            return int32_t(entry.members.Count());
    // Tells an unknown type name apart from an entry that has no members, which gives 0.
    return -1;
}

std::vector<KV::UiEvent> AddOnInProcess::SaveSelection(const std::string& typeName, const std::string& fileName)
{
    kvhost::Plan& plan = host_.GetPlan();
    // Only an empty plan gets an element, so repeated saves work on the same one.
    if (plan.Elements().empty())
        plan.Add(kvhost::PlanElement{"Regal", "Regal links", 0, 0, 0, 0.8, 0.4, 1.9, true});
    plan.SelectAll();

    kvtest::ScriptedUser user({"select " + typeName, "click Ausw\xC3\xA4hlen", "name " + fileName, "button 1"});
    // The add-on's handler alone, without the host's work after a menu command.
    kvsdk::MenuParams params{};
    params.menuListId = int16_t(host_.MenuHandlerListId());
    host_.MenuHandler()(&params);
    // An answer left over means that an expected question did not come; the transcript shows how
    // far the command got.
    if (user.AnswersLeft() != 0)
        throw std::runtime_error("the save command did not ask what it should:\n" + user.Transcript());
    return user.Events();
}

} // namespace mirelo::bench
