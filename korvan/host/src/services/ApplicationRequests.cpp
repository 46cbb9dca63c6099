// ApplicationRequest (slot 71): 'APPL' and 'OWLP'.
#include "services/Services.h"

#include "services/RecordFill.h"
#include "services/Serve.h"

namespace kvhost::services {

int32_t ApplicationRequest(int32_t token, uint32_t opCode, intptr_t arg1, intptr_t)
{
    return Serve(token, kSlotApplicationRequest, [&](Host& host) -> int32_t {
        switch (opCode) {
        case kOpApplicationInfo: {
            // The caller's 128 bytes are not cleared: only the host's fields are written.
            auto* info = reinterpret_cast<ApplicationInfo*>(arg1);
            if (info == nullptr)
                return kErrBadParameter;
            info->version = Host::kVersion;
            info->build = Host::kBuild;
            PutText(info->productName, "Korvan");
            return kNoError;
        }
        case kOpOverwriteLibPart:
            // Announces that an existing part is about to be created again; the
            // transaction of CreateLibPart keeps the old part readable meanwhile.
            ++host.Journal().overwriteAnnouncements;
            return kNoError;
        default:
            return kErrUnknownRequest;
        }
    });
}

} // namespace kvhost::services
