// LibraryRequest (slot 75): 'RLPC', the add-on's word around a full refresh.
#include "services/Services.h"

#include "services/Serve.h"

namespace kvhost::services {

int32_t LibraryRequest(int32_t token, uint32_t opCode, intptr_t arg1, intptr_t arg2)
{
    return Serve(token, kSlotLibraryRequest, [&](Host& host) -> int32_t {
        if (opCode != kOpLibPartsChanged)
            return kErrUnknownRequest;
        LibraryRequestCall call{host.Journal().NextSequence(), int32_t(arg1), int32_t(arg2)};
        host.Journal().libraryRequests.push_back(call);
        // The flag is only ever raised here: a later call with modified 0 is journaled but does
        // not clear it. Calls in other phases are journaled too and leave the flag alone.
        if (call.phase == 1 && call.modified != 0)
            host.Journal().libraryModified = true;
        return kNoError;
    });
}

} // namespace kvhost::services
