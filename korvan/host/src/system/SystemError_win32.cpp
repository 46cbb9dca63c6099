/*
 * Words an error by its category: errno values go straight to strerror, a few Windows codes are
 * first mapped to an errno value, and FormatMessageA words the rest.
 */
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "system/SystemError.h"

namespace kvhost {

std::error_code LastSystemError() { return std::error_code(int(GetLastError()), std::system_category()); }

std::string SystemErrorText(std::error_code error)
{
    // Tested first because the numbers overlap: 5 is EIO as an errno value but ERROR_ACCESS_DENIED
    // as a Windows code.
    if (error.category() == std::generic_category())
        return std::strerror(error.value());
    const DWORD code = DWORD(error.value());
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return std::strerror(ENOENT);
    case ERROR_ACCESS_DENIED: return std::strerror(EACCES);
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: return std::strerror(EEXIST);
    default: break;
    }
    char* text = nullptr;
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    std::string reason = length != 0 ? std::string(text, length) : "error " + std::to_string(code);
    // FormatMessageA allocated this buffer; after a failure it is still null, which LocalFree
    // accepts.
    LocalFree(text);
    // System messages end in a full stop and a line break, which would spoil the parentheses of
    // FileFault.
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
        reason.pop_back();
    return reason;
}

} // namespace kvhost
