/*
 * Runs a modal dialog by passing its object to the dialog library as user data, which the static
 * callback turns back into a HandleMessage call.
 */
#include "command/DialogBase.h"

#include "frame/AddOnState.h"
#include "kvplatform/DG.h"

CDialogBase::~CDialogBase()
{
    state = 0;
    dialogId = resourceId;
}

int16_t CDialogBase::RunModal()
{
    // The dialog library finds the dialog resource in the active resource module.
    mirelo::CActiveAddOnResources addOnResources;
    resourceId = dialogId;
    // Must precede the modal call, because the callback drops every message while state is 0, the
    // init message included.
    state = 1;
    const int16_t result = DGModalDialog(dialogId, &CDialogBase::DialogCallback, this);
    state = 0;
    return result;
}

int16_t CDialogBase::DialogCallback(int16_t message, int16_t dialogId, int16_t item, void* userData,
                                    void* messageData)
{
    auto* dialog = static_cast<CDialogBase*>(userData);
    if (dialog == nullptr || dialog->state == 0)
        return 0;
    if (message == kDGMsgInit)
        dialog->dialogId = dialogId;
    const int16_t result = dialog->HandleMessage(message, dialogId, item, messageData);
    if (message == kDGMsgClose) {
        // Restores the resource id so that a later RunModal opens the same dialog.
        dialog->dialogId = dialog->resourceId;
        dialog->state = 0;
    }
    return result;
}
