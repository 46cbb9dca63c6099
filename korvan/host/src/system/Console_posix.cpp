#include <unistd.h>

#include "kvhost/system/Console.h"

namespace kvhost {

// A POSIX terminal takes the UTF-8 bytes as they are.
void PrepareConsole() {}

bool InputIsTerminal() { return isatty(STDIN_FILENO) != 0; }

bool OutputIsTerminal() { return isatty(STDOUT_FILENO) != 0; }

} // namespace kvhost
