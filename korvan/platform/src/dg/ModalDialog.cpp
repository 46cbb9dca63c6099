// The modal dialog runner: builds the dialog from its resource in the active module
// and drives the callback with what the user does, until the callback ends it.
#include "dg/DGCalls.h"
#include "dg/DialogResource.h"
#include "dg/OpenDialogs.h"
#include "kvplatform/Debug.h"
#include "kvplatform/Resources.h"

namespace kvplatform::dg {
namespace {

// Takes the dialog off the open list on every way out, also when a callback throws.
class OpenDialogScope {
public:
    explicit OpenDialogScope(KV::DialogView layout) : dialog_(OpenNewDialog(std::move(layout))) {}
    ~OpenDialogScope() { CloseDialog(dialog_.Id()); }
    OpenDialogScope(const OpenDialogScope&) = delete;
    OpenDialogScope& operator=(const OpenDialogScope&) = delete;
    OpenDialog& Dialog() { return dialog_; }

private:
    OpenDialog& dialog_;
};

bool ReadLayout(int16_t resourceId, KV::DialogView* layout)
{
    const RSResource* resource = RSFindResource(kRSActiveModule, RSType::Named("QBDG"), uint16_t(resourceId));
    if (resource == nullptr) {
        DBPrintf("Dialog %d: no QBDG resource in the active resource module\n", resourceId);
        return false;
    }
    std::string reason;
    if (!ParseDialogResource(resource->data, resource->size, layout, &reason)) {
        DBPrintf("Dialog %d: malformed QBDG resource: %s\n", resourceId, reason.c_str());
        return false;
    }
    layout->resourceId = resourceId;
    return true;
}

// Without a driver nobody can answer: the dialog is cancelled.
KV::DialogAction NextAction(const OpenDialog& dialog)
{
    KV::UiDriver* driver = KV::GetUiDriver();
    return driver != nullptr ? driver->NextDialogAction(dialog.View()) : KV::DialogAction{};
}

} // namespace

int16_t ModalDialog(int16_t resourceId, DGCallback callback, void* userData)
{
    KV::DialogView layout;
    if (!ReadLayout(resourceId, &layout))
        return 0;
    if (callback == nullptr) {
        DBPrintf("Dialog %d: no callback\n", resourceId);
        return 0;
    }
    OpenDialogScope scope(std::move(layout));
    OpenDialog& dialog = scope.Dialog();
    const int16_t id = dialog.Id();

    callback(kDGMsgInit, id, 0, userData, nullptr);
    int16_t result = 0;
    while (result == 0) {
        const KV::DialogAction action = NextAction(dialog);
        if (action.kind == KV::DialogAction::Select) {
            Popup* popup = dialog.FindPopup(action.item);
            if (popup != nullptr && popup->Select(action.entry))
                callback(kDGMsgChange, id, action.item, userData, nullptr);
            continue;
        }
        result = callback(kDGMsgClick, id, action.item, userData, nullptr);
        // The close box always closes, so no user is ever kept in a dialog.
        if (result == 0 && action.item == -1)
            result = -1;
    }
    callback(kDGMsgClose, id, result, userData, nullptr);
    if (KV::UiDriver* driver = KV::GetUiDriver())
        driver->DialogClosed(dialog.View(), result);
    return result;
}

} // namespace kvplatform::dg
