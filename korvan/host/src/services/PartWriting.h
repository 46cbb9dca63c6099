// The one way the services write a library part file.
#pragma once

#include <cstdint>
#include <string>

#include "kvhost/part/LibPartFile.h"
#include "kvhost/services/Host.h"

namespace kvhost::services {

// True when the file at `path` is write-protected, by its own permissions or because
// its folder takes no new file (IO::File); for a file not there yet, when the folder
// that would take it takes no new file. So a save into such a folder is refused whole,
// not left half done when the part is written a second time.
bool IsWriteProtectedFile(const std::string& path);

// Writes `file` at `path` (UTF-8) through a temporary file renamed into place, then
// takes it into the library: the part loaded from that path keeps its index, else the
// part is appended. Before returning, it sends the single-part notification for that
// index. A part that is a link is written through to its target. Refuses every write
// while the host refuses writes (Host::WriteRefusal); refuses a write outside the
// library folders (links resolved), to a write-protected file, of a part
// the host could not read back, and one the system refuses. It refuses a write over a
// file that is no longer the one the session read (rebuilt, edited or copied over
// since: FileStamp), and has that part read again (Host::ReadAgainLater), so that the
// next write goes from what the file holds. A refused write leaves
// the old file as it was, creates no folder, and is noted in the journal. In a dry run
// (Host::KeepWritesInMemory) a write that passes every check is kept in memory instead. (A replace
// whose folder cannot be flushed once it is renamed is refused as well: the file may
// show the new part until a crash takes it back, the loaded library keeps the old.)
int32_t WriteLibraryPart(Host& host, const std::string& path, const LibPartFile& file, int32_t* index);

// 'SAVE': as WriteLibraryPart for a new file. Over a loaded part's file it holds the
// write (PartTransaction): the library shows the saved part at once, the file keeps the
// old part until the next write at that place, and that write failing takes the old
// part back into the library. Refusals are those of WriteLibraryPart.
int32_t SaveLibraryPart(Host& host, const std::string& path, const LibPartFile& file);

// The file at `path` as a write of one of its sections starts from: as it is on disk,
// or as a dry run last wrote it (Host::KeepWritesInMemory).
bool ReadPartFileToUpdate(const Host& host, const std::string& path, LibPartFile* file, std::string* error);

// Ends a held 'SAVE' that no write has followed: the library takes the old part back.
void TakeBackHeldSave(Host& host);

// Notes a refused write ("<file>: <reason>") in the journal and returns `code`.
int32_t RefuseWrite(Host& host, const std::string& message, int32_t code);

} // namespace kvhost::services

namespace IO {
class Location;
}

namespace kvhost::services {

// The file a location names: a relative location lies in the first library folder.
// Empty when the location names no file.
std::string PartPathOf(const Host& host, const IO::Location* location);

} // namespace kvhost::services
