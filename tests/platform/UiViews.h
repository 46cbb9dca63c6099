// A dialog as the drivers see it, built by hand.
#pragma once

#include "kvplatform/UiDriver.h"

namespace kvtest {

// Builds the view from fixed numbers, apart from item 4, the popup: it takes `entries` by move and
// `selected` as passed, so the caller picks an index that suits its entries.
inline KV::DialogView TypeDialogView(std::vector<std::string> entries, int16_t selected)
{
    KV::DialogView view;
    view.resourceId = 32501;
    view.dialogId = 7;
    view.width = 300;
    view.height = 120;
    // Texts are Windows-1252 bytes, so \xE4 is a single char of the title.
    view.title = "Komponenten-Typ ausw\xE4hlen";
    auto item = [](int16_t number, int16_t kind, int16_t x, int16_t y, int16_t width, int16_t height,
                   std::string text) {
        KV::DialogItemView v;
        v.number = number;
        v.kind = kind;
        v.x = x;
        v.y = y;
        v.width = width;
        v.height = height;
        v.text = std::move(text);
        return v;
    };
    view.items.push_back(item(1, 1, 165, 84, 120, 26, "Ausw\xE4hlen"));
    view.items.push_back(item(2, 1, 15, 84, 90, 26, "Abbrechen"));
    view.items.push_back(item(3, 13, 15, 9, 193, 18, "Verf\xFCgbare Typen:"));
    view.items.push_back(item(4, 5, 15, 34, 270, 400, ""));
    // back() is item 4 only until the separator is pushed, so both assignments must stay between
    // these two pushes.
    view.items.back().entries = std::move(entries);
    view.items.back().selectedEntry = selected;
    view.items.push_back(item(5, 15, 5, 73, 290, 2, ""));
    return view;
}

} // namespace kvtest
