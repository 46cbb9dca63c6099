#include "catalogue/NotificationHandler.h"

#include "korvan/sdk/HostCallTable.h"

namespace mirelo {

int32_t NotificationHandler(int32_t code, int32_t param)
{
    (void)param;
    if (code != kvsdk::kLibraryNotification)
        return 0;
    return 0;
}

} // namespace mirelo
