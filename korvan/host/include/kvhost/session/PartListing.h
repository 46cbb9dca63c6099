// The session's views of the library: the list of parts and one part in full.
#pragma once

#include <iosfwd>
#include <string>

#include "kvhost/services/Host.h"

namespace kvhost {

// One line per loaded part: index, name, where its file lies, parent, in columns
// aligned on a terminal.
void ListParts(const Host& host, std::ostream& out);

// "9 parts": the parts loaded, and the indices that parts gone at a reload left empty.
std::string PartCount(const LoadedLibrary& library);

// The part named by `which` (UTF-8: "#INDEX", a file name, or a name without
// ".qbm"; letter case ignored), or 0.
int32_t FindPartForUser(const Host& host, const std::string& which);

// Where the part comes from, then its source form.
void ShowPart(const Host& host, int32_t index, std::ostream& out);

// The name of the part's parent (UTF-8): a loaded part's name, else its unique ID;
// "-" for a part without a parent.
std::string PartParentName(const Host& host, const LibraryPart& part);

// The part's file relative to the library folder it lies in, else its path; for
// parts without a file, what they are.
std::string PartWhereabouts(const Host& host, const LibraryPart& part);

} // namespace kvhost
