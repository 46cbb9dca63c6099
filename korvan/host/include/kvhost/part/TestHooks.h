// Fault injection into the host's file writes, for tests.
#pragma once

#include <functional>
#include <string>

namespace kvhost {

// Called by WriteFileAtomically with the target's path once the temporary file is
// written and flushed, before it is renamed into place; an empty hook turns it off.
// A test ends the process there to see what a crash between the two leaves behind.
void SetBeforeRenameHook(std::function<void(const std::string& path)> hook);

} // namespace kvhost
