// The dialog library: alerts, modal dialogs built from QBDG resources, popups.
//
// Reached through the function table dgFt. On a 32-bit build each used member sits at
// the byte offset the host's platform gives; reserved members fill the gaps.
// What the user sees and answers goes through the installed UI driver (UiDriver.h).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int16_t kDGAlertError = -1;
constexpr int16_t kDGAlertWarning = -2;
constexpr int16_t kDGAlertNote = -3;

// Messages to a dialog callback.
constexpr int16_t kDGMsgInit = 1;    // the dialog opened; dialogId is the open dialog's id
constexpr int16_t kDGMsgChange = 2;  // the user picked another popup entry
constexpr int16_t kDGMsgClose = 3;   // the dialog closes; item is the item that ended it
constexpr int16_t kDGMsgClick = 4;   // the user clicked `item` (-1: the dialog's close box)

// A callback's result for a click: 0 keeps the dialog open, any other value ends it
// and becomes the dialog's result.
using DGCallback = int16_t (*)(int16_t message, int16_t dialogId, int16_t item, void* userData,
                               void* messageData);

constexpr int16_t kDGLastEntry = -1;   // popup entry position: the last one / append
constexpr int16_t kDGAllEntries = 0;   // PopupDeleteEntry: every entry

struct DGFunctionTable {
    void* reserved0[21];
    // +0x54: shows an alert; absent texts are null. Returns the button chosen (1 to 3).
    int16_t (*Alert)(int16_t kind, const char* title, const char* largeText, const char* smallText,
                     const char* button1, const char* button2, const char* button3);
    void* reserved22[4];
    // +0x68: runs dialog resource `resourceId` of the active resource module modally and
    // returns the item that ended it (0, without a call of the callback, when the
    // resource cannot be read). The callback gets message 1 with the open dialog's own
    // id, 2 after the user picked a popup entry, 4 for each click, and 3 with the
    // ending item. A click on -1 that the callback does not end closes the dialog
    // with -1 all the same.
    int16_t (*ModalDialog)(int16_t resourceId, DGCallback callback, void* userData);
    void* reserved27[112];
    // The item and popup calls address the open dialog by its own id. Popup entries
    // count from 1; kDGLastEntry (-1) means the last one, or the end when inserting.
    // A popup with entries has one selected, the first unless the user picked another.
    void (*ShowItem)(int16_t dialogId, int16_t item);                               // +0x22c
    void* reserved140[26];
    int16_t (*PopupGetSelected)(int16_t dialogId, int16_t item);                    // +0x298: entry from 1, 0 none
    void* reserved167[76];
    void (*PopupInsertEntry)(int16_t dialogId, int16_t item, int16_t position);     // +0x3cc
    void* reserved244;
    void (*PopupDeleteEntry)(int16_t dialogId, int16_t item, int16_t position);     // +0x3d4
    void* reserved246;
    void (*PopupSetEntryText)(int16_t dialogId, int16_t item, int16_t position, const char* text); // +0x3dc
    void* reserved248[11];
    void (*PopupSetEntryValue)(int16_t dialogId, int16_t item, int16_t position, int32_t value);  // +0x40c
    int32_t (*PopupGetEntryValue)(int16_t dialogId, int16_t item, int16_t entry);   // +0x410
    void (*PopupEnableDraw)(int16_t dialogId, int16_t item);                        // +0x414
    void (*PopupDisableDraw)(int16_t dialogId, int16_t item);                       // +0x418
};

extern const DGFunctionTable* const dgFt;

static_assert(offsetof(DGFunctionTable, Alert) == 21 * sizeof(void*));
static_assert(offsetof(DGFunctionTable, ModalDialog) == 26 * sizeof(void*));
static_assert(offsetof(DGFunctionTable, ShowItem) == 139 * sizeof(void*));
static_assert(offsetof(DGFunctionTable, PopupGetSelected) == 166 * sizeof(void*));
static_assert(offsetof(DGFunctionTable, PopupInsertEntry) == 243 * sizeof(void*));
static_assert(offsetof(DGFunctionTable, PopupDeleteEntry) == 245 * sizeof(void*));
static_assert(offsetof(DGFunctionTable, PopupSetEntryText) == 247 * sizeof(void*));
static_assert(offsetof(DGFunctionTable, PopupSetEntryValue) == 259 * sizeof(void*));
static_assert(offsetof(DGFunctionTable, PopupGetEntryValue) == 260 * sizeof(void*));
static_assert(offsetof(DGFunctionTable, PopupEnableDraw) == 261 * sizeof(void*));
static_assert(offsetof(DGFunctionTable, PopupDisableDraw) == 262 * sizeof(void*));

inline int16_t DGAlert(int16_t kind, const char* title, const char* largeText, const char* smallText,
                       const char* button1, const char* button2, const char* button3)
{
    return dgFt->Alert(kind, title, largeText, smallText, button1, button2, button3);
}
inline int16_t DGModalDialog(int16_t resourceId, DGCallback callback, void* userData)
{
    return dgFt->ModalDialog(resourceId, callback, userData);
}
