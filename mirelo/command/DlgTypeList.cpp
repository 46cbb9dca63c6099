#include "command/DlgTypeList.h"

#include "catalogue/CollMacroManager.h"
#include "kvplatform/DG.h"

CDlgTypeList::CDlgTypeList(CCollMacroManager* catalogue) : manager(catalogue)
{
    dialogId = kDialogId;
}

int16_t CDlgTypeList::HandleMessage(int16_t message, int16_t, int16_t item, void*)
{
    // The library calls address the open dialog by the id it reported, kept in dialogId.
    if (message == kDGMsgInit) {
        FillTypePopup();
        return 0;
    }
    if (message != kDGMsgClick)
        return 0;
    switch (item) {
    case kSelectButton: {
        const int16_t entry = dgFt->PopupGetSelected(dialogId, kTypePopup);
        selectedIndex = dgFt->PopupGetEntryValue(dialogId, kTypePopup, entry);
        return kSelectButton;
    }
    case kCancelButton:
    case -1:  // the dialog's close box
        selectedIndex = 0;
        return kCancelButton;
    default:
        return 0;
    }
}

void CDlgTypeList::FillTypePopup()
{
    dgFt->PopupDisableDraw(dialogId, kTypePopup);
    dgFt->PopupDeleteEntry(dialogId, kTypePopup, kDGAllEntries);
    // Entries carry their catalogue index as value: refused elements leave gaps.
    for (int32_t i = 0; i < manager->GetContainerCount(); ++i) {
        char typeName[32] = {};
        if (!manager->GetTypeName(uint32_t(i), typeName))
            continue;
        dgFt->PopupInsertEntry(dialogId, kTypePopup, kDGLastEntry);
        dgFt->PopupSetEntryText(dialogId, kTypePopup, kDGLastEntry, typeName);
        dgFt->PopupSetEntryValue(dialogId, kTypePopup, kDGLastEntry, i);
    }
    dgFt->PopupEnableDraw(dialogId, kTypePopup);
    dgFt->ShowItem(dialogId, kTypePopup);
}
