// Reading a library part file from disk.
#pragma once

#include <string>

#include "kvhost/part/LibPartFile.h"

namespace kvhost {

// False with a message naming the file and the fault.
bool ReadLibraryPartFile(const std::string& path, LibPartFile* part, std::string* error);

} // namespace kvhost
