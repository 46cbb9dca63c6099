// The host call table: the services the host hands an add-on in SetImportedFuncAddrs.
//
// 390 entries indexed by slot number. Each service takes the add-on's token first
// (except RegisterMenu and FinishRegistration, which are called before the add-on has
// one) and returns a 32-bit code, 0 for success. Handles and locations that a service
// returns belong to the caller.
#pragma once

#include <cstdint>

#include "korvan/sdk/Records.h"

namespace kvsdk {

constexpr int kHostCallTableSize = 390;

using HostEntry = void (KVSDK_CALL*)();

struct HostCallTable {
    HostEntry slots[kHostCallTableSize];
};

// The two handlers an add-on installs.
using MenuHandlerProc = int32_t (KVSDK_CALL*)(const MenuParams* params);
using NotificationHandlerProc = int32_t (KVSDK_CALL*)(int32_t code, int32_t param);

constexpr int32_t kLibraryNotification = 0x80000;  // mask and code of library changes

// Slot numbers and the signature of each service.
enum HostSlot : int {
    kSlotRegisterMenu = 10,
    kSlotFinishRegistration = 17,
    kSlotInstallMenuHandler = 31,
    kSlotApplicationRequest = 71,
    kSlotDialogRequest = 72,
    kSlotLibPartRequest = 73,
    kSlotFileRequest = 74,
    kSlotLibraryRequest = 75,
    kSlotGetLibPartCount = 110,
    kSlotSearchLibPart = 111,
    kSlotGetLibPart = 112,
    kSlotGetLibPartParams = 113,
    kSlotGetLibPartSection = 114,
    kSlotBuildParamSection = 117,
    kSlotCreateLibPart = 118,
    kSlotAddLibPartSection = 119,
    kSlotUpdateLibPartSection = 120,
    kSlotFinishLibPart = 124,
    kSlotGetSelectionInfo = 190,
    kSlotInstallNotificationHandler = 250,
};

using RegisterMenuFn = int32_t (KVSDK_CALL*)(MenuRegistration* reg);
using FinishRegistrationFn = int32_t (KVSDK_CALL*)(int32_t zero);
using InstallMenuHandlerFn = int32_t (KVSDK_CALL*)(int32_t token, int32_t menuListId, MenuHandlerProc handler);
// Slots 71 to 75: an operation code and two arguments, each a 32-bit value or a pointer.
using RequestFn = int32_t (KVSDK_CALL*)(int32_t token, uint32_t opCode, intptr_t arg1, intptr_t arg2);
using GetLibPartCountFn = int32_t (KVSDK_CALL*)(int32_t token, int32_t* count);
using SearchLibPartFn = int32_t (KVSDK_CALL*)(int32_t token, LibPartRecord* rec, int32_t zero);
using GetLibPartFn = int32_t (KVSDK_CALL*)(int32_t token, LibPartRecord* rec);
using GetLibPartParamsFn = int32_t (KVSDK_CALL*)(int32_t token, int32_t index, double* a, double* b,
                                       int32_t* count, QBHandle* params);
using GetLibPartSectionFn = int32_t (KVSDK_CALL*)(int32_t token, int32_t index, SectionHeader* header,
                                        QBHandle* content);
using BuildParamSectionFn = int32_t (KVSDK_CALL*)(int32_t token, LibPartRecord* rec, QBHandle params,
                                        double a, double b, int32_t zero, QBHandle* content);
using CreateLibPartFn = int32_t (KVSDK_CALL*)(int32_t token, LibPartRecord* rec);
using AddLibPartSectionFn = int32_t (KVSDK_CALL*)(int32_t token, SectionHeader* header, QBHandle content);
using UpdateLibPartSectionFn = int32_t (KVSDK_CALL*)(int32_t token, int32_t index, SectionHeader* header,
                                           QBHandle content);
using FinishLibPartFn = int32_t (KVSDK_CALL*)(int32_t token, LibPartRecord* rec);
using GetSelectionInfoFn = int32_t (KVSDK_CALL*)(int32_t token, SelectionInfo* info, int32_t zero1,
                                       int32_t zero2);
using InstallNotificationHandlerFn = int32_t (KVSDK_CALL*)(int32_t token, int32_t mask,
                                                 NotificationHandlerProc handler);

// The two functions every add-on exports, with C linkage.
using GetExportedFuncAddrsProc = void (KVSDK_CALL*)(ExportedEntryRecord* rec);
using SetImportedFuncAddrsProc = int32_t (KVSDK_CALL*)(const HostCallTable* table);

constexpr const char* kGetExportedFuncAddrsName = "GetExportedFuncAddrs";
constexpr const char* kSetImportedFuncAddrsName = "SetImportedFuncAddrs";

static_assert(sizeof(HostCallTable) == kHostCallTableSize * sizeof(void*));

} // namespace kvsdk
