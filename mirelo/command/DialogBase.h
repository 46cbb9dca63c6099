// The base of the add-on's modal dialogs: runs a dialog resource of the add-on through
// the platform's dialog library and routes its messages to HandleMessage.
#pragma once

#include <cstdint>

class CDialogBase {
public:
    CDialogBase() = default;
    virtual ~CDialogBase();
    CDialogBase(const CDialogBase&) = delete;
    CDialogBase& operator=(const CDialogBase&) = delete;

    // Handles one message of the open dialog; for a click, a non-zero result ends the
    // dialog with that result.
    virtual int16_t HandleMessage(int16_t message, int16_t dialogId, int16_t item, void* messageData) = 0;

    // Runs the dialog with the add-on's resources active; returns the item that ended it.
    int16_t RunModal();

    // The callback the dialog library calls; the user data is the dialog object.
    static int16_t DialogCallback(int16_t message, int16_t dialogId, int16_t item, void* userData,
                                  void* messageData);

    int16_t dialogId = 0;    // the resource id while closed, the open dialog's id while open
    int16_t state = 0;       // 0 closed, 1 running modally
    int16_t resourceId = 0;  // the resource id, taken when the dialog opens
};
