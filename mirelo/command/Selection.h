// The host's current selection.
#pragma once

namespace mirelo {

// True when the host reports that something is selected.
bool HasSelection();

} // namespace mirelo
