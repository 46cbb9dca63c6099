#include "command/Selection.h"

#include "frame/HostServices.h"
#include "kvplatform/Memory.h"

namespace mirelo {

bool HasSelection()
{
    kvsdk::SelectionInfo info;
    BNClear(&info, sizeof info);
    const int32_t err = host::GetSelectionInfo(&info);
    BMKillHandle(&info.marquee);  // whatever the outcome: it is ours
    return err == 0;
}

} // namespace mirelo
