// UTF-16 text of the Windows functions as UTF-8, unchanged otherwise: a path keeps the
// backslashes the system gave it, as in the module file name that DllMain reads.
#pragma once

#include <cstddef>
#include <string>

std::string KVUtf8FromWide(const wchar_t* text, size_t length);
