// What a part's name may be: it becomes a file name and a LibPartRecord's name field.
#include "korvan/sdk/Records.h"
#include "kvhost/part/FileNames.h"
#include "kvhost/part/PartSource.h"

namespace kvhost {

bool CheckPartName(const std::string& name, std::string* fault)
{
    if (name.empty() || name == "." || name == "..") {
        *fault = "the name '" + name + "' cannot be a file name";
        return false;
    }
    std::string cp1252;
    NameFault found = LibraryNameFault(name, &cp1252);
    if (found == NameFault::None && cp1252.find_first_of("/\\") != std::string::npos)
        found = NameFault::ReservedCharacter;
    if (found != NameFault::None) {
        *fault = "the name '" + PrintableName(name) + "' " + NameFaultText(found);
        return false;
    }
    if (cp1252.size() >= size_t(kvsdk::kNameLen)) {
        *fault = "the name '" + name + "' is longer than " + std::to_string(kvsdk::kNameLen - 1) + " characters";
        return false;
    }
    return true;
}

} // namespace kvhost
