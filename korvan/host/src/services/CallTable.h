#pragma once

#include "korvan/sdk/HostCallTable.h"

namespace kvhost::services {

// Every slot the host serves; the others stay empty.
kvsdk::HostCallTable BuildCallTable();

} // namespace kvhost::services
