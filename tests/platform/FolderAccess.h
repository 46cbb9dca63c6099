// Closing a folder to new files, for the tests of write protection: its permission bits
// on POSIX systems. Windows has no such bit (a folder's read-only attribute keeps
// nothing out) and Wine keeps no access lists, so there it cannot be done.
#pragma once

#include <string>

namespace platformtest {

// Gives the folder the permission bits `mode` (0555, 0500: no new files; 0755: open).
// False when this system cannot close a folder so.
bool SetFolderMode(const std::string& utf8Path, unsigned mode);

} // namespace platformtest
