/*
 * Moves texts, IDs and file locations between the host's parts and the fixed-size fields of add-on
 * records. PutText and FieldText are the two directions for text.
 */
#include "services/RecordFill.h"

#include <algorithm>
#include <cstring>

#include "kvplatform/IO.h"

namespace kvhost::services {

void PutText(char* field, size_t size, const std::string& text)
{
    // One byte is kept for the closing zero: "door" in a field of 4 becomes "doo". A size of 0
    // would wrap round, so a field needs at least one byte.
    size_t length = std::min(text.size(), size - 1);
    std::memcpy(field, text.data(), length);
    std::memset(field + length, 0, size - length);
}

std::string FieldText(const char* field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

namespace {

// A unique ID field: its text written in place, the rest of the field zero.
void PutUnIDField(char (&field)[kvsdk::kUnIDLen], const UnID& id)
{
    // Makes sure at least one zero byte follows the ID text, where FieldText stops.
    static_assert(kUnIDTextLength < kvsdk::kUnIDLen);
    WriteUnIDText(id, field);
    std::memset(field + kUnIDTextLength, 0, kvsdk::kUnIDLen - kUnIDTextLength);
}

} // namespace

void FillLibPartRecord(const LibraryPart& part, kvsdk::LibPartRecord* record)
{
    record->index = part.index;
    PutText(record->name, part.Name());
    PutText(record->fileName, part.fileName);
    record->location = part.HasFile() ? new IO::Location(IO::Location::FromPath(part.path)) : nullptr;
    PutUnIDField(record->unID, part.Identity());
    if (const auto parent = part.Parent())
        PutUnIDField(record->parentUnID, *parent);
    else
        PutText(record->parentUnID, std::string());
}

} // namespace kvhost::services
