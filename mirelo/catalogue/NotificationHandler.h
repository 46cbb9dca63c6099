// The library notification handler that StartAddOn installs for mask 0x80000.
#pragma once

#include <cstdint>

namespace mirelo {

// code: the notification; param: 0 for the whole library, else one library index.
// Always returns 0.
int32_t NotificationHandler(int32_t code, int32_t param);

} // namespace mirelo
