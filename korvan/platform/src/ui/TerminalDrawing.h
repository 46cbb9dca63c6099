// Alerts and dialogs drawn as framed boxes of text for a UTF-8 terminal. Texts come in
// as Windows-1252; a dialog's items are placed by their rectangles, scaled to
// character cells (one cell is 5 units wide and 10 high, the shape of a terminal cell).
#pragma once

#include <string>

#include "kvplatform/TerminalText.h"
#include "kvplatform/UiDriver.h"

namespace kvplatform::ui {

constexpr int kUnitsPerColumn = 5;
constexpr int kUnitsPerRow = 10;

using KV::ForTerminal;

// The dialog's frame with its title, and its items where their rectangles put them:
// static texts, popups showing their selected entry, separators, buttons.
std::string DrawDialog(const KV::DialogView& dialog);

// The alert's frame with its kind's mark ((x) error, (!) warning, (i) note) and title, its large and small texts wrapped to the
// box, and its buttons at the bottom right (numbered when there are several).
std::string DrawAlert(const KV::AlertView& alert);

} // namespace kvplatform::ui
