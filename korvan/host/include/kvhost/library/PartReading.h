// Taking a library part file into the library: the whole file must read, and so must
// its parameters, or the host refuses it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kvhost/part/LibPartFile.h"

namespace kvhost {

// False with a message naming `displayName` and the fault.
bool ReadLibraryPartBytes(const std::vector<uint8_t>& bytes, const std::string& displayName,
                          LibPartFile* part, std::string* error);
bool ReadLibraryPartFile(const std::string& path, LibPartFile* part, std::string* error);

} // namespace kvhost
