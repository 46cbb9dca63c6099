// InstallMenuHandler and InstallNotificationHandler, for add-on code run in-process.
// A loaded add-on module reaches the loader's own registration slots instead.
#include "services/Services.h"

#include "services/Serve.h"

namespace kvhost::services {

int32_t InstallMenuHandler(int32_t token, int32_t menuListId, MenuHandlerProc handler)
{
    return Serve(token, kSlotInstallMenuHandler, [&](Host& host) -> int32_t {
        host.SetMenuHandler(menuListId, handler);
        return kNoError;
    });
}

int32_t InstallNotificationHandler(int32_t token, int32_t mask, NotificationHandlerProc handler)
{
    return Serve(token, kSlotInstallNotificationHandler, [&](Host& host) -> int32_t {
        host.SetNotificationHandler(handler, mask);
        return kNoError;
    });
}

} // namespace kvhost::services
