// The add-on's component type dialog as a QBDG resource, and a callback that records
// every message, for the dialog library's tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ResFileBuilder.h"
#include "kvplatform/DG.h"

namespace kvtest {

constexpr int16_t kTypeDialog = 32501;
constexpr int16_t kPopupItem = 4;

inline void PutText(std::vector<uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// Dialog 32501: title, two buttons, a label, the popup and a separator.
inline std::vector<uint8_t> TypeDialogResource()
{
    std::vector<uint8_t> body;
    auto put16 = [&](int v) { ResFileBuilder::PutU16(body, uint16_t(v)); };
    auto item = [&](int number, int kind, int style, int x, int y, int w, int h) {
        for (int v : {number, kind, style, x, y, w, h})
            put16(v);
    };
    for (int v : {4, 0, 0, 0, 300, 120})
        put16(v);
    PutText(body, "Komponenten-Typ ausw\xE4hlen");
    put16(5);
    item(1, 1, 1, 165, 84, 120, 26);
    put16(0);
    PutText(body, "Ausw\xE4hlen");
    item(2, 1, 1, 15, 84, 90, 26);
    put16(0);
    PutText(body, "Abbrechen");
    item(3, 13, 0x0400, 15, 9, 193, 18);
    put16(0);
    put16(0);
    PutText(body, "Verf\xFCgbare Typen:");
    item(4, 5, 0, 15, 34, 270, 400);
    for (int v : {22, 2, 0})
        put16(v);
    item(5, 15, 0, 5, 73, 290, 2);

    std::vector<uint8_t> out;
    ResFileBuilder::PutU32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

struct Message {
    int16_t message, dialogId, item;
    bool operator==(const Message& o) const
    {
        return message == o.message && dialogId == o.dialogId && item == o.item;
    }
};

// Records the messages; `onInit` fills the popup, `onClick` answers clicks.
struct RecordingCallback {
    std::vector<Message> messages;
    std::function<void(int16_t dialogId)> onInit;
    std::function<int16_t(int16_t dialogId, int16_t item)> onClick;

    static int16_t Call(int16_t message, int16_t dialogId, int16_t item, void* userData, void*)
    {
        auto* self = static_cast<RecordingCallback*>(userData);
        self->messages.push_back({message, dialogId, item});
        if (message == kDGMsgInit && self->onInit)
            self->onInit(dialogId);
        if (message == kDGMsgClick && self->onClick)
            return self->onClick(dialogId, item);
        return 0;
    }
};

// Fills the popup the way the add-on does: empty it, then append text and value.
inline void FillPopup(int16_t dialogId, const std::vector<std::pair<std::string, int32_t>>& entries)
{
    dgFt->PopupDisableDraw(dialogId, kPopupItem);
    dgFt->PopupDeleteEntry(dialogId, kPopupItem, kDGAllEntries);
    for (const auto& [text, value] : entries) {
        dgFt->PopupInsertEntry(dialogId, kPopupItem, kDGLastEntry);
        dgFt->PopupSetEntryText(dialogId, kPopupItem, kDGLastEntry, text.c_str());
        dgFt->PopupSetEntryValue(dialogId, kPopupItem, kDGLastEntry, value);
    }
    dgFt->PopupEnableDraw(dialogId, kPopupItem);
    dgFt->ShowItem(dialogId, kPopupItem);
}

} // namespace kvtest
