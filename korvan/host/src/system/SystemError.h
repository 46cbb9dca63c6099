// The reason text of a Windows error code, worded as the C library words the same
// failure on Linux where there is one ("No such file or directory"), so a message
// reads the same on both targets. Used by the _win32 files only.
#pragma once

#include <cstdint>
#include <string>

namespace kvhost {

std::string SystemErrorText(uint32_t code);

} // namespace kvhost
