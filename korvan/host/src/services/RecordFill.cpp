#include "services/RecordFill.h"

#include <algorithm>
#include <cstring>

#include "kvplatform/IO.h"

namespace kvhost::services {

void PutText(char* field, size_t size, const std::string& text)
{
    size_t length = std::min(text.size(), size - 1);
    std::memcpy(field, text.data(), length);
    std::memset(field + length, 0, size - length);
}

std::string FieldText(const char* field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

void FillLibPartRecord(const LibraryPart& part, kvsdk::LibPartRecord* record)
{
    record->index = part.index;
    PutText(record->name, part.Name());
    PutText(record->fileName, part.fileName);
    record->location = part.HasFile() ? new IO::Location(IO::Location::FromPath(part.path)) : nullptr;
    PutText(record->unID, UnIDText(part.Identity()));
    auto parent = part.Parent();
    PutText(record->parentUnID, parent ? UnIDText(*parent) : std::string());
}

} // namespace kvhost::services
