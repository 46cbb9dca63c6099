// Small helpers for the LibPartRecords the catalogue asks the host to fill.
#pragma once

#include <cstddef>
#include <cstring>

#include "frame/BoundedCopy.h"
#include "frame/Handles.h"
#include "frame/HostServices.h"
#include "korvan/sdk/Records.h"
#include "kvplatform/IO.h"
#include "kvplatform/Memory.h"

namespace mirelo {

// All bytes zero, as every request expects.
inline void ClearRecord(kvsdk::LibPartRecord& record)
{
    BNClear(&record, BMSize(sizeof record));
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

// Reads library part `index`; false when the host cannot report it (`failed`) or it
// has no file. The record's location is deleted either way.
inline bool ReadPartWithFile(int32_t index, kvsdk::LibPartRecord& part, bool& failed)
{
    ClearRecord(part);
    part.index = index;
    const int32_t got = host::GetLibPart(&part);
    const bool hasFile = part.location != nullptr;
    DeleteLocation(part);
    EndRecordTexts(part);
    failed = got != 0;
    return got == 0 && hasFile;
}

// Asks the host for the part whose unique ID is `unID`, from library index `start` on;
// its texts end within their fields. The location stays in the record only when `keep`
// and the part was found.
inline int32_t SearchByUnID(const char* unID, kvsdk::LibPartRecord& record, int32_t start = 0, bool keep = false)
{
    ClearRecord(record);
    CopyText(record.unID, unID);
    record.index = start;
    const int32_t searched = host::SearchLibPart(&record);
    if (!keep || searched != 0)
        DeleteLocation(record);
    EndRecordTexts(record);
    return searched;
}

} // namespace mirelo
