// How the host's file reads and writes name a refusal.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>

namespace kvhost::part {

// "<path>: <what> (<the system's reason>)"
inline std::string FileFault(const std::string& path, const char* what, int err = errno)
{
    return path + ": " + what + " (" + std::strerror(err) + ")";
}

} // namespace kvhost::part
