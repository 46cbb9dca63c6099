#include "kvhost/text/Cp1252.h"

#include "kvplatform/Texts.h"

namespace kvhost {

bool ToCp1252(const std::string& utf8, std::string* cp1252)
{
    // A '?' of the text itself reads back as itself; one put in for a character that
    // has no byte does not.
    std::string converted = CHUtf8ToCp1252(utf8);
    if (CHCp1252ToUtf8(converted) != utf8)
        return false;
    *cp1252 = std::move(converted);
    return true;
}

} // namespace kvhost
