// The dialogs open at the moment, innermost last, each with its own id and the state
// of its popups.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kvplatform/UiDriver.h"

namespace kvplatform::dg {

struct PopupEntry {
    std::string text;
    int32_t value = 0;
};

class Popup {
public:
    // Positions count from 1; -1 is the last entry (or the end, for Insert).
    void Insert(int16_t position);
    void Delete(int16_t position);  // 0: every entry
    PopupEntry* Entry(int16_t position);
    bool Select(int16_t entry);
    int16_t Selected() const { return selected_; }
    const std::vector<PopupEntry>& Entries() const { return entries_; }

private:
    // The selection stays on its entry while others come and go, and falls on the
    // first entry when there was none.
    void KeepSelectionValid();

    std::vector<PopupEntry> entries_;
    int16_t selected_ = 0;
};

class OpenDialog {
public:
    OpenDialog(int16_t id, KV::DialogView layout);

    int16_t Id() const { return layout_.dialogId; }
    Popup* FindPopup(int16_t item);
    // What the user sees now: the layout with the popups' entries and selections.
    KV::DialogView View() const;

private:
    KV::DialogView layout_;
    std::map<int16_t, Popup> popups_;  // by item number
};

// Opens a dialog with a fresh id, which is never its resource id nor the id of a
// dialog still open.
OpenDialog& OpenNewDialog(KV::DialogView layout);
void CloseDialog(int16_t id);
OpenDialog* FindOpenDialog(int16_t id);

} // namespace kvplatform::dg
