// String list resources (STRS): a 32-bit count of the bytes that follow, then the
// texts one after another, each ended by a zero byte, numbered from 1.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kvhost::addon {

// The list's texts, Windows-1252 as stored. False with the reason when the count does
// not fit the data or the last text has no zero byte.
bool ReadStringList(std::span<const uint8_t> list, std::vector<std::string>* texts, std::string* error);

// The texts as UTF-8, one per line: its number, a tab, the text. Backslashes, line
// breaks, tabs and other control characters are written as escapes ("\\", "\r", "\n",
// "\t", "\x1B"), so each text stays on its line.
std::string StringListText(const std::vector<std::string>& texts);

} // namespace kvhost::addon
