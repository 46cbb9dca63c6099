/*
 * Builds the table through which callers reach the host's services, an array of untyped entries
 * indexed by slot number. BuildCallTable starts from an empty table and has Fill store one service
 * function per slot.
 */
#include "services/CallTable.h"

#include "services/Services.h"

namespace kvhost::services {

namespace {

// The cast drops the signature, so a caller has to turn the entry back into the same function type
// before calling it. `slot` is used directly as an index into the table.
template <typename Fn>
void Fill(HostCallTable& table, int slot, Fn fn)
{
    table.slots[slot] = reinterpret_cast<HostEntry>(fn);
}

} // namespace

HostCallTable BuildCallTable()
{
    // The braces clear the table, so a slot that is not filled below stays empty.
    HostCallTable table{};
    // The static_cast lets the compiler check each function against its slot's declared type; the
    // cast inside Fill would accept any signature.
    Fill(table, kSlotInstallMenuHandler, static_cast<InstallMenuHandlerFn>(InstallMenuHandler));
    // The request services share the type RequestFn, so the compiler does not notice when two of
    // them are swapped.
    Fill(table, kSlotApplicationRequest, static_cast<RequestFn>(ApplicationRequest));
    Fill(table, kSlotDialogRequest, static_cast<RequestFn>(DialogRequest));
    Fill(table, kSlotLibPartRequest, static_cast<RequestFn>(LibPartRequest));
    Fill(table, kSlotFileRequest, static_cast<RequestFn>(FileRequest));
    Fill(table, kSlotLibraryRequest, static_cast<RequestFn>(LibraryRequest));
    Fill(table, kSlotGetLibPartCount, static_cast<GetLibPartCountFn>(GetLibPartCount));
    Fill(table, kSlotSearchLibPart, static_cast<SearchLibPartFn>(SearchLibPart));
    Fill(table, kSlotGetLibPart, static_cast<GetLibPartFn>(GetLibPart));
    Fill(table, kSlotGetLibPartParams, static_cast<GetLibPartParamsFn>(GetLibPartParams));
    Fill(table, kSlotGetLibPartSection, static_cast<GetLibPartSectionFn>(GetLibPartSection));
    Fill(table, kSlotBuildParamSection, static_cast<BuildParamSectionFn>(BuildParamSection));
    Fill(table, kSlotCreateLibPart, static_cast<CreateLibPartFn>(CreateLibPart));
    Fill(table, kSlotAddLibPartSection, static_cast<AddLibPartSectionFn>(AddLibPartSection));
    Fill(table, kSlotUpdateLibPartSection, static_cast<UpdateLibPartSectionFn>(UpdateLibPartSection));
    Fill(table, kSlotFinishLibPart, static_cast<FinishLibPartFn>(FinishLibPart));
    Fill(table, kSlotGetSelectionInfo, static_cast<GetSelectionInfoFn>(GetSelectionInfo));
    Fill(table, kSlotInstallNotificationHandler,
         static_cast<InstallNotificationHandlerFn>(InstallNotificationHandler));
    return table;
}

} // namespace kvhost::services
