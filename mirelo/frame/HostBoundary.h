// The add-on's handlers are called by the host, which an exception leaving them would
// end. Whatever the add-on's own work throws (a failed allocation) ends here, in its
// internal-error alert.
#pragma once

#include "frame/AddOnState.h"
#include "frame/Strings.h"

namespace mirelo {

template <typename Work>
void RunInsideTheAddOn(Work&& work) noexcept
{
    try {
        work();
    } catch (...) {
        CActiveAddOnResources active;
        ShowInternalError();
    }
}

} // namespace mirelo
