// Small helpers for the LibPartRecords the catalogue asks the host to fill.
#pragma once

#include <cstddef>
#include <cstring>

#include "korvan/sdk/Records.h"
#include "kvplatform/IO.h"
#include "kvplatform/Memory.h"

namespace mirelo {

// All bytes zero, as every request expects.
inline void ClearRecord(kvsdk::LibPartRecord& record)
{
    BNClear(&record, BMSize(sizeof record));
}

// Destroys the location object the host put into the record; it belongs to the caller.
inline void DeleteLocation(kvsdk::LibPartRecord& record)
{
    delete record.location;
    record.location = nullptr;
}

// Length of a text in a fixed field, never reading past the field.
template <size_t N>
inline int32_t FieldTextLength(const char (&field)[N])
{
    return int32_t(strnlen(field, N));
}

// Ends every text field of a record the host filled within the field, so that no later
// comparison or copy runs past it.
inline void EndRecordTexts(kvsdk::LibPartRecord& record)
{
    record.name[sizeof record.name - 1] = '\0';
    record.fileName[sizeof record.fileName - 1] = '\0';
    record.unID[sizeof record.unID - 1] = '\0';
    record.parentUnID[sizeof record.parentUnID - 1] = '\0';
}

} // namespace mirelo
