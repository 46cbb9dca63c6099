// String lists (type STRS): a 32-bit count of the bytes that follow, then zero-ended
// Windows-1252 strings, numbered from 1.
#include <cstring>

#include "kvplatform/Resources.h"

bool RSGetIndString(char* buffer, int16_t listId, int16_t index, int16_t module, int32_t)
{
    if (buffer == nullptr)
        return false;
    buffer[0] = '\0';
    const RSResource* list = RSFindResource(module, RSType::Named("STRS"), uint16_t(listId));
    if (list == nullptr || index < 1 || list->size < 4)
        return false;
    uint32_t count;
    std::memcpy(&count, list->data, sizeof count);
    // A count larger than the resource is not trusted beyond the resource's end.
    const uint32_t available = count < list->size - 4 ? count : list->size - 4;
    const char* text = reinterpret_cast<const char*>(list->data + 4);
    const char* const end = text + available;
    for (int16_t i = 1;; ++i) {
        const auto* zero = static_cast<const char*>(std::memchr(text, '\0', size_t(end - text)));
        if (zero == nullptr)
            return false;  // an unended tail is no string
        if (i == index) {
            std::memcpy(buffer, text, size_t(zero - text) + 1);
            return true;
        }
        text = zero + 1;
    }
}
