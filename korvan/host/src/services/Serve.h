// Runs the body of a host service for the host that `token` names, through that
// host's service gate.
#pragma once

#include <cstdint>

#include "korvan/sdk/ResultCodes.h"
#include "kvhost/services/Host.h"

namespace kvhost::services {

template <typename Body>
int32_t Serve(int32_t token, int slot, Body&& body)
{
    Host* host = Host::FromToken(token);
    if (host == nullptr)
        return kvsdk::kErrBadParameter;
    return host->Services().Enter(slot, [&]() -> int32_t { return body(*host); });
}

} // namespace kvhost::services
