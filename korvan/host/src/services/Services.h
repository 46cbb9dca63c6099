// The host services, one function per slot of the host call table.
#pragma once

#include <cstdint>

#include "korvan/sdk/FourCC.h"
#include "korvan/sdk/HostCallTable.h"
#include "korvan/sdk/ResultCodes.h"

namespace kvhost::services {

using namespace kvsdk;

// The number after each declaration is its slot in the host call table.
int32_t InstallMenuHandler(int32_t token, int32_t menuListId, MenuHandlerProc handler);           // 31
int32_t ApplicationRequest(int32_t token, uint32_t opCode, intptr_t arg1, intptr_t arg2);         // 71
int32_t DialogRequest(int32_t token, uint32_t opCode, intptr_t arg1, intptr_t arg2);              // 72
// The operation code decides what the arguments hold: for kOpGetLibPartUnID a file number and a
// text buffer to fill, for kOpCompareUnIDs two unique ID texts. Other codes give
// kErrUnknownRequest.
int32_t LibPartRequest(int32_t token, uint32_t opCode, intptr_t arg1, intptr_t arg2);             // 73
// Takes a SaveRequest pointer in arg1 and ignores arg2. Without a selection it returns
// kErrNotFound and writes nothing.
int32_t FileRequest(int32_t token, uint32_t opCode, intptr_t arg1, intptr_t arg2);                // 74
int32_t LibraryRequest(int32_t token, uint32_t opCode, intptr_t arg1, intptr_t arg2);             // 75
int32_t GetLibPartCount(int32_t token, int32_t* count);                                           // 110
int32_t SearchLibPart(int32_t token, LibPartRecord* rec, int32_t zero);                           // 111
int32_t GetLibPart(int32_t token, LibPartRecord* rec);                                            // 112
int32_t GetLibPartParams(int32_t token, int32_t index, double* a, double* b, int32_t* count,
                         QBHandle* params);                                                       // 113
int32_t GetLibPartSection(int32_t token, int32_t index, SectionHeader* header, QBHandle* content); // 114
int32_t BuildParamSection(int32_t token, LibPartRecord* rec, QBHandle params, double a, double b,
                          int32_t zero, QBHandle* content);                                       // 117
int32_t CreateLibPart(int32_t token, LibPartRecord* rec);                                         // 118
int32_t AddLibPartSection(int32_t token, SectionHeader* header, QBHandle content);                // 119
// Reads only the section type from the header. The part must have a file of its own, and that file
// is read again from disk before the section is put in.
int32_t UpdateLibPartSection(int32_t token, int32_t index, SectionHeader* header, QBHandle content); // 120
int32_t FinishLibPart(int32_t token, LibPartRecord* rec);                                         // 124
// Clears the whole record before looking for a selection, so on kErrNotFound the caller finds
// zeros in it. On success the marquee handle belongs to the caller, and it can be null when its
// allocation fails. The last two arguments are ignored.
int32_t GetSelectionInfo(int32_t token, SelectionInfo* info, int32_t zero1, int32_t zero2);       // 190
int32_t InstallNotificationHandler(int32_t token, int32_t mask, NotificationHandlerProc handler); // 250

} // namespace kvhost::services
