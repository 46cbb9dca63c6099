// Alerts and dialogs drawn as framed boxes of text for a UTF-8 terminal. Texts come in
// as Windows-1252; a dialog's items are placed by their rectangles, scaled to
// character cells (one cell is 5 units wide and 10 high, the shape of a terminal cell).
#pragma once

#include <string>

#include "kvplatform/UiDriver.h"

namespace kvplatform::ui {

constexpr int kUnitsPerColumn = 5;
constexpr int kUnitsPerRow = 10;

// UTF-8 for the terminal. Control bytes other than line breaks, and the bytes
// Windows-1252 leaves undefined, become '?', so no text can steer the terminal; a tab
// becomes a blank and "\r\n" a line break.
std::string ForTerminal(const std::string& cp1252);

// The dialog's frame with its title, and its items where their rectangles put them:
// static texts, popups showing their selected entry, separators, buttons.
std::string DrawDialog(const KV::DialogView& dialog);

// The alert's frame with its kind and title, its large and small texts wrapped to the
// box, and its buttons at the bottom right (numbered when there are several).
std::string DrawAlert(const KV::AlertView& alert);

} // namespace kvplatform::ui
