// The check of an add-on's module file before the system's loader maps it. A loader
// reads the file's tables and maps its segments without asking whether they lie inside
// the file, and a damaged or truncated file then ends the process (a bus error) instead
// of being refused. ModuleFileCheck.cpp reads the file; one check per module format,
// chosen by the build, judges its bytes: ModuleFileCheck_elf.cpp (with
// ModuleFileCheckDynamic_elf.cpp) and ModuleFileCheck_win32.cpp.
#pragma once

#include <string>

#include "kvhost/bytes/ByteReader.h"

namespace kvhost::loader {

// Empty when the module file `path` can be handed to the loader; otherwise the fault,
// without the file's name.
std::string ModuleFileFault(const std::string& path);

// What is wrong with `file`, the bytes of a module file, as a module of this host's
// format and machine; empty when the loader can map it.
std::string ModuleBytesFault(bytes::ByteSpan file);

} // namespace kvhost::loader
