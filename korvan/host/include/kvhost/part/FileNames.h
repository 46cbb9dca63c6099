// What a file or folder name may be: the names Windows, where the library's users
// work, takes for its files, and the names the library can hold as part names.
#pragma once

#include <string>

namespace kvhost {

enum class NameFault {
    None,
    NotUtf8,            // a name from the system whose bytes are not UTF-8
    NotCp1252,          // a character that Windows-1252 cannot hold
    ControlCharacter,
    ReservedCharacter,  // one of " * / : < > ? \ |
    TrailingDotOrBlank,
    DeviceName,         // CON, CONIN$, CONOUT$, PRN, AUX, NUL, COM0 to COM9, LPT0 to LPT9, with or without an extension
};

// Why `utf8`, a name as the system gives it, is no name the library can hold: it must
// be UTF-8 whose every character Windows-1252 holds, without control characters.
// On None, `cp1252` receives its Windows-1252 form.
NameFault LibraryNameFault(const std::string& utf8, std::string* cp1252);

// Why Windows refuses `cp1252` (Windows-1252) as the name of a file or a folder, or
// None. "." and ".." are refused for their trailing dot.
NameFault WindowsNameFault(const std::string& cp1252);

// How a message says what is wrong with a name: "holds a character a file name
// cannot have", ...
std::string NameFaultText(NameFault fault);

// A name from the system as a message may show it: bytes that are not UTF-8 and
// control characters written as \xNN, so that no name can steer a terminal.
std::string PrintableName(const std::string& utf8);

} // namespace kvhost
