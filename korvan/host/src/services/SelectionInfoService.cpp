// GetSelectionInfo: whether the plan has a selection, and its extent.
#include "services/Services.h"

#include <cstring>

#include "kvplatform/Memory.h"
#include "services/Serve.h"

namespace kvhost::services {

int32_t GetSelectionInfo(int32_t token, SelectionInfo* info, int32_t, int32_t)
{
    return Serve(token, kSlotGetSelectionInfo, [&](Host& host) -> int32_t {
        if (info == nullptr)
            return kErrBadParameter;
        std::memset(info, 0, sizeof(*info));
        std::optional<PlanExtent> extent = host.GetPlan().SelectionExtent();
        if (!extent)
            return kErrNotFound;
        info->typeID = 1;
        info->selectedCount = int32_t(host.GetPlan().Selected().size());
        double box[4] = {extent->minX, extent->minY, extent->maxX, extent->maxY};
        std::memcpy(info->extent, box, sizeof(box));
        // The selection's outline, for the caller to free.
        info->marquee = BMAllocateHandle(BMSize(sizeof(box)), 0);
        if (info->marquee)
            std::memcpy(*info->marquee, box, sizeof(box));
        return kNoError;
    });
}

} // namespace kvhost::services
