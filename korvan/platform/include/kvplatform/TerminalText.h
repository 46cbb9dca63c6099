// Texts for a UTF-8 terminal: made harmless, and measured in the cells they take.
#pragma once

#include <cstddef>
#include <string>

namespace KV {

// UTF-8 for the terminal. Control bytes other than line breaks, and the bytes
// Windows-1252 leaves undefined, become '?', so no text can steer the terminal; a tab
// becomes a blank and "\r\n" a line break.
std::string ForTerminal(const std::string& cp1252);

// The same for a text that is UTF-8 already (a path): control characters and bytes
// that are no UTF-8 become '?'.
std::string Utf8ForTerminal(const std::string& utf8);

// The cells a UTF-8 text takes on a terminal: combining marks and zero-width
// characters none, East Asian wide characters two, every other character one.
size_t TerminalWidth(const std::string& utf8);

// `utf8` followed by blanks up to `width` cells (nothing when it is as wide already).
std::string PadToWidth(const std::string& utf8, size_t width);

} // namespace KV
