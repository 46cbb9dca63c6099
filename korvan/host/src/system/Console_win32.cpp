#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "kvhost/system/Console.h"

namespace kvhost {

void PrepareConsole()
{
    // Input stays in text mode: a typed line ends in "\r\n", which it reads as "\n".
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    DWORD mode = 0;
    if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode))
        SetConsoleOutputCP(CP_UTF8);
    if (GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode))
        SetConsoleCP(CP_UTF8);
}

bool InputIsTerminal() { return _isatty(_fileno(stdin)) != 0; }

bool OutputIsTerminal() { return _isatty(_fileno(stdout)) != 0; }

} // namespace kvhost
