/*
 * Reads a whole file, then parses its bytes; a failed read skips the parsing.
 */
#include "kvhost/library/PartReading.h"

namespace kvhost {

bool ReadLibraryPartFile(const std::string& path, LibPartFile* part, std::string* error)
{
    std::vector<uint8_t> bytes;
    return ReadWholeFile(path, &bytes, error) && ReadLibPartFile(bytes, path, part, error);
}

} // namespace kvhost
