// The console that the terminal and scripted drivers talk through, one file per target
// (src/system/Console_posix.cpp, Console_win32.cpp).
#pragma once

namespace kvhost {

// Makes the standard streams carry the same bytes as on Linux: output unchanged (no
// "\r\n" for "\n"), UTF-8 on a console window.
void PrepareConsole();

// Whether the standard input is a terminal a person types at.
bool InputIsTerminal();
// Whether the standard output is a terminal a person reads.
bool OutputIsTerminal();

} // namespace kvhost
