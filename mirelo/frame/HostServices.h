// Typed access to the host's services through the add-on's copy of the host call table.
//
// Every wrapper returns kErrMissingService without calling when its slot is empty, and
// passes the add-on's token first (except RegisterMenu and FinishRegistration, which
// the host serves before the add-on has a token). The wrappers of services that return
// a handle set the caller's variable to null before the call. What a service returns
// (handles, the location in a LibPartRecord) belongs to the caller.
#pragma once

#include <cstdint>

#include "korvan/sdk/HostCallTable.h"

namespace mirelo::host {

int32_t RegisterMenu(kvsdk::MenuRegistration* registration);
int32_t FinishRegistration(int32_t zero);
int32_t InstallMenuHandler(int32_t menuListId, kvsdk::MenuHandlerProc handler);
int32_t InstallNotificationHandler(int32_t mask, kvsdk::NotificationHandlerProc handler);

int32_t ApplicationRequest(uint32_t opCode, intptr_t arg1, intptr_t arg2);  // slot 71
int32_t DialogRequest(uint32_t opCode, intptr_t arg1, intptr_t arg2);       // slot 72
int32_t LibPartRequest(uint32_t opCode, intptr_t arg1, intptr_t arg2);      // slot 73
int32_t FileRequest(uint32_t opCode, intptr_t arg1, intptr_t arg2);         // slot 74
int32_t LibraryRequest(uint32_t opCode, intptr_t arg1, intptr_t arg2);      // slot 75

int32_t GetLibPartCount(int32_t* count);
int32_t SearchLibPart(kvsdk::LibPartRecord* record);
int32_t GetLibPart(kvsdk::LibPartRecord* record);
int32_t GetLibPartParams(int32_t index, double* a, double* b, int32_t* count, QBHandle* params);
int32_t GetLibPartSection(int32_t index, kvsdk::SectionHeader* header, QBHandle* content);
int32_t BuildParamSection(kvsdk::LibPartRecord* record, QBHandle params, double a, double b,
                          QBHandle* content);
int32_t CreateLibPart(kvsdk::LibPartRecord* record);
int32_t AddLibPartSection(kvsdk::SectionHeader* header, QBHandle content);
int32_t UpdateLibPartSection(int32_t index, kvsdk::SectionHeader* header, QBHandle content);
int32_t FinishLibPart(kvsdk::LibPartRecord* record);
int32_t GetSelectionInfo(kvsdk::SelectionInfo* info);

} // namespace mirelo::host
