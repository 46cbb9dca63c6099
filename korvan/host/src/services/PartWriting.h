// The one way the services write a library part file.
#pragma once

#include <cstdint>
#include <string>

#include "kvhost/part/LibPartFile.h"
#include "kvhost/services/Host.h"

namespace kvhost::services {

// True when a file exists at `path` and is write-protected.
bool IsWriteProtectedFile(const std::string& path);

// Writes `file` at `path` (UTF-8) through a temporary file renamed into place, then
// takes it into the library: the part loaded from that path keeps its index, else the
// part is appended. Before returning, it sends the single-part notification for that
// index. Refuses a write-protected file, and a part the host could not read back.
int32_t WriteLibraryPart(Host& host, const std::string& path, const LibPartFile& file, int32_t* index);

} // namespace kvhost::services

namespace IO {
class Location;
}

namespace kvhost::services {

// The file a location names: a relative location lies in the first library folder.
// Empty when the location names no file.
std::string PartPathOf(const Host& host, const IO::Location* location);

} // namespace kvhost::services
