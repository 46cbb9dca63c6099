// The module file is read whole through the system floor, and its format's check judges
// the bytes, so no check reads the disk itself.
#include "loader/ModuleFileCheck.h"

#include <cstdint>
#include <vector>

#include "kvhost/system/FileSystem.h"

namespace kvhost::loader {

std::string ModuleFileFault(const std::string& path)
{
    std::vector<uint8_t> file;
    std::string error;
    if (!ReadWholeFile(path, &file, &error)) {
        // The read names the file first; the loader's message names it once, itself.
        const std::string named = path + ": ";
        return error.rfind(named, 0) == 0 ? error.substr(named.size()) : error;
    }
    return ModuleBytesFault(file);
}

} // namespace kvhost::loader
