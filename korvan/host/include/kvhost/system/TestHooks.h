// Fault injection into the host's file writes, for tests.
#pragma once

#include <functional>
#include <string>

namespace kvhost {

// Called by WriteFileAtomically with the target's path once the temporary file is
// written and flushed, before it is renamed into place; an empty hook turns it off.
// A test ends the process there to see what a crash between the two leaves behind.
void SetBeforeRenameHook(std::function<void(const std::string& path)> hook);

// Called by WriteFileAtomically with the target's path before it fills the temporary
// file. A hook that returns an error number (ENOSPC, EIO) makes that write stop
// halfway and fail with it, as a full disk does; 0 lets it go on. An empty hook turns
// it off.
void SetWriteFaultHook(std::function<int(const std::string& path)> hook);

// Called by WriteFileAtomically with the target's path once the temporary file is
// renamed into place, where a POSIX system flushes the folder to make the rename
// durable. A hook that returns an error number makes that flush fail with it (Windows
// has no such step: MoveFileExW makes the move durable itself). An empty hook turns
// it off.
void SetFolderFlushFaultHook(std::function<int(const std::string& path)> hook);

} // namespace kvhost
