// Item and popup calls on an open dialog. A call for a dialog that is not open, or an
// item that is not a popup, does nothing (and reads as empty).
#include "dg/DGCalls.h"
#include "dg/OpenDialogs.h"

namespace kvplatform::dg {
namespace {

Popup* FindPopup(int16_t dialogId, int16_t item)
{
    OpenDialog* dialog = FindOpenDialog(dialogId);
    return dialog != nullptr ? dialog->FindPopup(item) : nullptr;
}

} // namespace

// Every item is shown from the start; the driver draws the dialog whenever it asks
// the user, so there is nothing to show or to hold back here.
void ShowItem(int16_t, int16_t) {}
void PopupEnableDraw(int16_t, int16_t) {}
void PopupDisableDraw(int16_t, int16_t) {}

int16_t PopupGetSelected(int16_t dialogId, int16_t item)
{
    const Popup* popup = FindPopup(dialogId, item);
    return popup != nullptr ? popup->Selected() : int16_t(0);
}

void PopupInsertEntry(int16_t dialogId, int16_t item, int16_t position)
{
    if (Popup* popup = FindPopup(dialogId, item))
        popup->Insert(position);
}

void PopupDeleteEntry(int16_t dialogId, int16_t item, int16_t position)
{
    if (Popup* popup = FindPopup(dialogId, item))
        popup->Delete(position);
}

void PopupSetEntryText(int16_t dialogId, int16_t item, int16_t position, const char* text)
{
    if (Popup* popup = FindPopup(dialogId, item))
        if (PopupEntry* entry = popup->Entry(position))
            entry->text = text != nullptr ? text : "";
}

void PopupSetEntryValue(int16_t dialogId, int16_t item, int16_t position, int32_t value)
{
    if (Popup* popup = FindPopup(dialogId, item))
        if (PopupEntry* entry = popup->Entry(position))
            entry->value = value;
}

int32_t PopupGetEntryValue(int16_t dialogId, int16_t item, int16_t entry)
{
    Popup* popup = FindPopup(dialogId, item);
    const PopupEntry* found = popup != nullptr ? popup->Entry(entry) : nullptr;
    return found != nullptr ? found->value : 0;
}

} // namespace kvplatform::dg
