// A new, empty folder of its own under the system's temporary folder, on both targets.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "kvplatform/IO.h"

namespace kvtest {

// The folder's path (UTF-8), "<temp>/<prefix><random number>"; empty when none could be
// made.
inline std::string NewTemporaryFolder(const std::string& prefix)
{
    static std::random_device device;
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    for (int attempt = 0; !ec && attempt < 16; ++attempt) {
        const std::filesystem::path folder = temp / IO::PathFromUtf8(prefix + std::to_string(device()));
        if (std::filesystem::create_directory(folder, ec))
            return IO::Utf8FromPath(folder);
    }
    return std::string();
}

} // namespace kvtest
