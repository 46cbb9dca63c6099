#include "command/MenuHandler.h"

#include "frame/Strings.h"

namespace mirelo {

int32_t MenuHandler(const kvsdk::MenuParams* params)
{
    // The host calls this handler for every command of the add-on's menu list; only
    // the one of list 32500 is ours.
    if (params == nullptr || params->menuListId != kListMenuText)
        return 0;
    return 0;
}

} // namespace mirelo
