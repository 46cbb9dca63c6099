#include "FolderAccess.h"

namespace platformtest {

// Only an open folder can be had.
bool SetFolderMode(const std::string&, unsigned mode)
{
    return (mode & 0200) != 0;
}

} // namespace platformtest
