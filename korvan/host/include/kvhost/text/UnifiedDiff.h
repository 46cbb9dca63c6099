// Two texts compared line by line, in the unified form of `diff -u`.
#pragma once

#include <string>

namespace kvhost {

// The hunks that turn `before` into `after` ("@@ -1,4 +1,5 @@", then each line after
// " ", "-" or "+"), `context` unchanged lines around each change, under the header
// "--- FROM" / "+++ TO"; empty when the texts are equal. A last line without its line
// end is followed by "\ No newline at end of file". Very long changed stretches are
// shown as one removal and one addition rather than compared line by line.
std::string UnifiedDiff(const std::string& before, const std::string& after, const std::string& from,
                        const std::string& to, int context = 3);

} // namespace kvhost
