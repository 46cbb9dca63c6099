// Texts from the system or a user (UTF-8) as the library holds them (Windows-1252).
#pragma once

#include <string>

namespace kvhost {

// UTF-8 -> Windows-1252; false when the text is not UTF-8 or a character has no
// Windows-1252 byte, where the platform's conversion would put a '?' in its place.
bool ToCp1252(const std::string& utf8, std::string* cp1252);

} // namespace kvhost
