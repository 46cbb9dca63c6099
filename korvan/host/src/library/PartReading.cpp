#include "kvhost/library/PartReading.h"

#include "korvan/sdk/FourCC.h"

namespace kvhost {

bool ReadLibraryPartBytes(const std::vector<uint8_t>& bytes, const std::string& displayName,
                          LibPartFile* part, std::string* error)
{
    LibPartFile read;
    if (!ReadLibPartFile(bytes, displayName, &read, error))
        return false;
    if (const PartSection* pard = read.Find(kvsdk::kSectParameters)) {
        ParamSection params;
        std::string fault;
        if (!DecodeParamSection(pard->content, &params, &fault)) {
            *error = displayName + ": parameters ('PARD'): " + fault;
            return false;
        }
    }
    *part = std::move(read);
    return true;
}

bool ReadLibraryPartFile(const std::string& path, LibPartFile* part, std::string* error)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, &bytes, error))
        return false;
    return ReadLibraryPartBytes(bytes, path, part, error);
}

} // namespace kvhost
