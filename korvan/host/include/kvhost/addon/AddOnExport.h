// Writing an add-on's pictures, version block and string lists out as files that
// ordinary viewers and editors open, for `korvan addon export`.
#pragma once

#include <string>
#include <vector>

#include "kvplatform/Resources.h"

namespace kvhost::addon {

struct ExportReport {
    std::vector<std::string> written;   // file names in the folder, in the order written
    std::vector<std::string> problems;  // one per resource or file that failed, naming it
    std::string versionText;            // every version block as text, as in its file
};

// Writes into `folder`, which is created when missing:
//   BITMAP n       bitmap-n.bmp and bitmap-n.png
//   ICON n         icon-n.png
//   GROUP_ICON n   icon-group-n.ico, with the icon pictures it lists
//   VERSION 1      version.txt (other numbers: version-n.txt)
//   STRS n         strings-n.txt
// A resource of another language than the first of its type and number gets the
// language in hex added to its file names. A malformed resource is reported and
// skipped; the others are still written.
ExportReport ExportResources(RSModuleId module, const std::string& folder);

} // namespace kvhost::addon
