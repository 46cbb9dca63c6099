// The menu handler that StartAddOn installs for menu string list 32500.
#pragma once

#include <cstdint>

#include "korvan/sdk/Records.h"

namespace mirelo {

// Runs the save command when the chosen command is list 32500. Always returns 0.
int32_t MenuHandler(const kvsdk::MenuParams* params);

} // namespace mirelo
