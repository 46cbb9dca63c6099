#include "catalogue/NotificationHandler.h"

#include "catalogue/CollMacroManager.h"
#include "frame/AddOnState.h"
#include "frame/HostBoundary.h"
#include "frame/HostServices.h"
#include "korvan/sdk/FourCC.h"
#include "korvan/sdk/HostCallTable.h"

namespace mirelo {

int32_t NotificationHandler(int32_t code, int32_t param)
{
    if (code != kvsdk::kLibraryNotification)
        return 0;
    const bool wholeLibrary = param == 0;
    // A whole-library refresh that arrives during the add-on's own work changes nothing
    // now: it waits until the work has ended, or a save turns it away. It reports no
    // change and leaves the flag to the work, whose own refresh reports it.
    const bool nested = gManager != nullptr && gManager->EntriesHeld();
    if (wholeLibrary)
        host::LibraryRequest(kvsdk::kOpLibPartsChanged, 0, 0);
    if (gManager != nullptr) {
        CActiveAddOnResources active;
        RunInsideTheAddOn([param] { gManager->Refresh(param); });  // the refresh still ends below
    }
    if (wholeLibrary) {
        const bool modified = gManager != nullptr && !nested && gManager->TakeLibraryModified();
        host::LibraryRequest(kvsdk::kOpLibPartsChanged, 1, modified ? 1 : 0);
    }
    return 0;
}

} // namespace mirelo
