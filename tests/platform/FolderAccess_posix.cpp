/*
 * Sets the folder's mode with chmod; any failure gives false.
 */
#include "FolderAccess.h"

#include <sys/stat.h>

namespace platformtest {

bool SetFolderMode(const std::string& utf8Path, unsigned mode)
{
    return chmod(utf8Path.c_str(), mode_t(mode)) == 0;
}

} // namespace platformtest
