/*
 * Converts wide text to UTF-8 in two calls, one to measure and one to fill; a failed measurement
 * gives an empty string.
 */
#include <windows.h>

#include "kvplatform/WideText.h"

std::string KVUtf8FromWide(const wchar_t* text, size_t length)
{
    if (length == 0)
        return std::string();
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, int(length), nullptr, 0, nullptr, nullptr);
    std::string utf8(size_t(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text, int(length), utf8.data(), size, nullptr, nullptr);
    return utf8;
}
