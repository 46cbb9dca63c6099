// What the drivers share to read a choice: numbers, file names, and the dialog items
// an answer refers to. Texts are Windows-1252.
#pragma once

#include <optional>
#include <string>

#include "kvplatform/UiDriver.h"

namespace kvplatform::ui {

std::string Trim(const std::string& text);
// The first word and the rest after it, both trimmed.
std::pair<std::string, std::string> SplitWord(const std::string& text);
// A whole decimal number that fits 16 bits ("-1", "32501").
std::optional<int16_t> ParseNumber(const std::string& text);

// A file name as typed into a save dialog: not empty, no zero or control byte, not "."
// or "..". It may name subfolders ("Alt/Tisch.qbm"); the dialog's owner decides where
// such a name may lead.
bool IsTypedFileName(const std::string& name);

const KV::DialogItemView* FindItem(const KV::DialogView& dialog, int16_t number);
const KV::DialogItemView* FirstPopup(const KV::DialogView& dialog);
// The button whose text equals `text` (ignoring case when asked).
const KV::DialogItemView* FindButton(const KV::DialogView& dialog, const std::string& text, bool ignoreCase);

} // namespace kvplatform::ui
