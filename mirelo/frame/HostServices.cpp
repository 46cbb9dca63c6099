/*
 * Routes the host services through one template, Call, which picks the entry from gHostCalls by
 * slot number, casts it to the service's function type and returns the host's result unchanged.
 * The table and gToken are read at the moment of each call, so SetImportedFuncAddrs must have
 * filled the table, and StartAddOn must have stored the token, before a service that needs it is
 * used. Creating a library part takes several calls in order: CreateLibPart, AddLibPartSection for
 * each section, then FinishLibPart.
 */
#include "frame/HostServices.h"

#include "frame/AddOnState.h"
#include "korvan/sdk/ResultCodes.h"

namespace mirelo::host {
namespace {

using namespace kvsdk;

// Calls slot `slot` as a `Fn`, or answers kErrMissingService when the slot is empty.
template <typename Fn, typename... Args>
int32_t Call(int slot, Args... args)
{
    HostEntry entry = gHostCalls.slots[slot];
    if (entry == nullptr)
        return kErrMissingService;
    // Nothing checks that Fn fits the slot, so a wrong pairing compiles and passes the arguments
    // wrongly.
    return reinterpret_cast<Fn>(entry)(args...);
}

} // namespace

int32_t RegisterMenu(MenuRegistration* registration)
{
    return Call<RegisterMenuFn>(kSlotRegisterMenu, registration);
}

int32_t FinishRegistration(int32_t zero)
{
    return Call<FinishRegistrationFn>(kSlotFinishRegistration, zero);
}

int32_t InstallMenuHandler(int32_t menuListId, MenuHandlerProc handler)
{
    // StartAddOn stores the token first; otherwise the handler would be installed under token 0.
    return Call<InstallMenuHandlerFn>(kSlotInstallMenuHandler, gToken, menuListId, handler);
}

int32_t InstallNotificationHandler(int32_t mask, NotificationHandlerProc handler)
{
    return Call<InstallNotificationHandlerFn>(kSlotInstallNotificationHandler, gToken, mask, handler);
}

int32_t ApplicationRequest(uint32_t opCode, intptr_t arg1, intptr_t arg2)
{
    return Call<RequestFn>(kSlotApplicationRequest, gToken, opCode, arg1, arg2);
}

int32_t DialogRequest(uint32_t opCode, intptr_t arg1, intptr_t arg2)
{
    return Call<RequestFn>(kSlotDialogRequest, gToken, opCode, arg1, arg2);
}

int32_t LibPartRequest(uint32_t opCode, intptr_t arg1, intptr_t arg2)
{
    return Call<RequestFn>(kSlotLibPartRequest, gToken, opCode, arg1, arg2);
}

int32_t FileRequest(uint32_t opCode, intptr_t arg1, intptr_t arg2)
{
    // For kOpSaveFile the two integers are the addresses of a SaveRequest and a SaveOptions, which
    // must stay alive during the call.
    return Call<RequestFn>(kSlotFileRequest, gToken, opCode, arg1, arg2);
}

int32_t LibraryRequest(uint32_t opCode, intptr_t arg1, intptr_t arg2)
{
    return Call<RequestFn>(kSlotLibraryRequest, gToken, opCode, arg1, arg2);
}

int32_t GetLibPartCount(int32_t* count)
{
    return Call<GetLibPartCountFn>(kSlotGetLibPartCount, gToken, count);
}

int32_t SearchLibPart(LibPartRecord* record)
{
    // The record carries data both ways: SaveSelectionAsComponent fills in fileName and reads
    // index afterwards.
    return Call<SearchLibPartFn>(kSlotSearchLibPart, gToken, record, 0);
}

int32_t GetLibPart(LibPartRecord* record)
{
    return Call<GetLibPartFn>(kSlotGetLibPart, gToken, record);
}

int32_t GetLibPartParams(int32_t index, double* a, double* b, int32_t* count, QBHandle* params)
{
    *params = nullptr;
    return Call<GetLibPartParamsFn>(kSlotGetLibPartParams, gToken, index, a, b, count, params);
}

int32_t GetLibPartSection(int32_t index, SectionHeader* header, QBHandle* content)
{
    *content = nullptr;
    return Call<GetLibPartSectionFn>(kSlotGetLibPartSection, gToken, index, header, content);
}

int32_t BuildParamSection(LibPartRecord* record, QBHandle params, double a, double b, QBHandle* content)
{
    *content = nullptr;
    // SaveSelectionAsComponent ignores this result and tests only the handle, so the null set
    // above is what reveals an empty slot.
    return Call<BuildParamSectionFn>(kSlotBuildParamSection, gToken, record, params, a, b, 0, content);
}

int32_t CreateLibPart(LibPartRecord* record)
{
    return Call<CreateLibPartFn>(kSlotCreateLibPart, gToken, record);
}

int32_t AddLibPartSection(SectionHeader* header, QBHandle content)
{
    return Call<AddLibPartSectionFn>(kSlotAddLibPartSection, gToken, header, content);
}

int32_t UpdateLibPartSection(int32_t index, SectionHeader* header, QBHandle content)
{
    return Call<UpdateLibPartSectionFn>(kSlotUpdateLibPartSection, gToken, index, header, content);
}

int32_t FinishLibPart(LibPartRecord* record)
{
    return Call<FinishLibPartFn>(kSlotFinishLibPart, gToken, record);
}

int32_t GetSelectionInfo(SelectionInfo* info)
{
    return Call<GetSelectionInfoFn>(kSlotGetSelectionInfo, gToken, info, 0, 0);
}

} // namespace mirelo::host
