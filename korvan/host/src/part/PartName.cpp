// What a part's name may be: it becomes a file name and a LibPartRecord's name field.
#include "korvan/sdk/Records.h"
#include "kvhost/part/PartSource.h"
#include "part/SourceText.h"

namespace kvhost {

bool CheckPartName(const std::string& name, std::string* fault)
{
    std::string cp1252;
    if (name.empty() || name == "." || name == "..") {
        *fault = "the name '" + name + "' cannot be a file name";
        return false;
    }
    for (const char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            *fault = "the name '" + name + "' holds a character a file name cannot have";
            return false;
        }
    if (!part::ToCp1252(name, &cp1252)) {
        *fault = "the name '" + name + "' holds characters that Windows-1252 cannot hold";
        return false;
    }
    if (cp1252.size() >= size_t(kvsdk::kNameLen)) {
        *fault = "the name '" + name + "' is longer than " + std::to_string(kvsdk::kNameLen - 1) + " characters";
        return false;
    }
    return true;
}

} // namespace kvhost
