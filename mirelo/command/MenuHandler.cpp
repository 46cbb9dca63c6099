// The add-on's one menu command, "Eigene Komponente sichern...": checks, the type
// dialog, the location prompt, then the save itself.
#include "command/MenuHandler.h"

#include "catalogue/CollMacroManager.h"
#include "command/DlgTypeList.h"
#include "command/Selection.h"
#include "frame/AddOnState.h"
#include "frame/HostBoundary.h"
#include "frame/Strings.h"
#include "kvplatform/DG.h"

namespace mirelo {

namespace {

// Shows the dialog only when the catalogue has a container and something is selected; cancelling
// either prompt ends the command with nothing saved.
void RunSaveCommand()
{
    // Strings are fetched from the active resource module, so the add-on's must stay active until
    // the command returns.
    CActiveAddOnResources addOnResources;

    if (gManager->GetContainerCount() == 0) {
        ShowAlert(kDGAlertNote, kListMessages, kMsgComment, kMsgNoContainers, kNoString, kMsgOK,
                  kNoString, kNoString);
        return;
    }
    if (!HasSelection()) {
        ShowAlert(kDGAlertNote, kListMessages, kMsgComment, kMsgSelectFirst, kNoString, kMsgOK,
                  kNoString, kNoString);
        return;
    }

    CDlgTypeList dialog(gManager);
    if (dialog.RunModal() != CDlgTypeList::kSelectButton)
        return;
    const int32_t index = dialog.GetSelectedIndex();

    char defaultName[32] = {};
    FetchString(defaultName, kListMessages, kMsgUnnamedComponent);
    if (!dialog.AskComponentLocation(defaultName))
        return;

    // The dialog still owns the chosen location, which SaveComponent takes by value. SaveComponent
    // tells the user the outcome itself.
    gManager->SaveComponent(dialog.GetLocation(), index);
}

} // namespace

int32_t MenuHandler(const kvsdk::MenuParams* params)
{
    // Other menu lists, and calls while no catalogue exists, are ignored.
    if (params == nullptr || params->menuListId != kListMenuText || gManager == nullptr)
        return 0;
    // An exception ends in an alert there, so the host gets 0 either way.
    RunInsideTheAddOn(&RunSaveCommand);
    return 0;
}

} // namespace mirelo
