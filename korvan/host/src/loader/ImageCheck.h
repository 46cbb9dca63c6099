// The check of an add-on file before the system's loader maps it. A loader reads the
// file's tables and maps its segments without asking whether they lie inside the file,
// and a damaged or truncated file then ends the process (a bus error) instead of being
// refused. One implementation per module format, chosen by the build:
// ImageCheck_elf.cpp (with ImageCheckDynamic_elf.cpp) and ImageCheck_win32.cpp.
#pragma once

#include <string>

namespace kvhost::loader {

// Empty when the module file `path` can be handed to the loader; otherwise the fault,
// without the file's name.
std::string ModuleImageFault(const std::string& path);

} // namespace kvhost::loader
