// Telling a folder of part sources from a library folder.
#include <filesystem>
#include <system_error>

#include "kvhost/part/PartSourceFolder.h"
#include "kvplatform/IO.h"

namespace kvhost {

bool HoldsPartSourcesOnly(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    bool sources = false;
    // A library's first part file ends the look, so a real library costs next to nothing.
    fs::recursive_directory_iterator it(IO::PathFromUtf8(folder), fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        const fs::path extension = it->path().extension();
        if (extension == ".qbm")
            return false;
        sources = sources || extension == kPartSourceExtension;
    }
    return sources;
}

} // namespace kvhost
