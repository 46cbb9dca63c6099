// How the host words a failed system call, the same on both targets: an error code
// (errno on POSIX, GetLastError() on Windows, or an errno value a test hook injects)
// and its reason as the C library words it on Linux where there is such a wording
// ("No such file or directory"), so a message reads the same on both targets. One file
// per target: SystemError_posix.cpp, SystemError_win32.cpp.
#pragma once

#include <string>
#include <system_error>

namespace kvhost {

// The error the last failed system call of this thread left.
std::error_code LastSystemError();
// An errno value (ENOSPC, EIO), as the C library and the test hooks give it.
inline std::error_code ErrnoCode(int err) { return std::error_code(err, std::generic_category()); }

// The system's reason for `error`.
std::string SystemErrorText(std::error_code error);

// "<path>: <what> (<the system's reason>)"
inline std::string FileFault(const std::string& path, const char* what, std::error_code error = LastSystemError())
{
    return path + ": " + what + " (" + SystemErrorText(error) + ")";
}

} // namespace kvhost
