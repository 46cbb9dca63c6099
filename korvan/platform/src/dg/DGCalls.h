// The functions behind the dgFt table.
#pragma once

#include "kvplatform/DG.h"

namespace kvplatform::dg {

int16_t Alert(int16_t kind, const char* title, const char* largeText, const char* smallText,
              const char* button1, const char* button2, const char* button3);
// Returns 0 when the dialog could not be opened, otherwise the callback's nonzero result, or -1
// when the close box was clicked and the callback answered 0.
int16_t ModalDialog(int16_t resourceId, DGCallback callback, void* userData);

void ShowItem(int16_t dialogId, int16_t item);
int16_t PopupGetSelected(int16_t dialogId, int16_t item);
void PopupInsertEntry(int16_t dialogId, int16_t item, int16_t position);
void PopupDeleteEntry(int16_t dialogId, int16_t item, int16_t position);
// Positions count from 1, -1 is the last entry; a null text is stored as an empty one.
void PopupSetEntryText(int16_t dialogId, int16_t item, int16_t position, const char* text);
void PopupSetEntryValue(int16_t dialogId, int16_t item, int16_t position, int32_t value);
// A missing entry reads as 0, just like a stored 0.
int32_t PopupGetEntryValue(int16_t dialogId, int16_t item, int16_t entry);
void PopupEnableDraw(int16_t dialogId, int16_t item);
void PopupDisableDraw(int16_t dialogId, int16_t item);

} // namespace kvplatform::dg
