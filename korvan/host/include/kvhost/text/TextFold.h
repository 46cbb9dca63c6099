// Letter case of Windows-1252 texts, the way the host compares file and parameter names:
// the platform's case mode 0.
#pragma once

#include <string>

namespace kvhost {

// The text with every letter in its lower-case form: ASCII and the Windows-1252 letters
// with accents and umlauts ("Ä" 0xC4 becomes "ä" 0xE4, "Š" 0x8A becomes "š" 0x9A).
std::string FoldCase(const std::string& cp1252);

bool EqualIgnoringCase(const std::string& a, const std::string& b);

} // namespace kvhost
