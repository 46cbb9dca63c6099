/*
 * Takes the error from errno and words it through strerror.
 */
#include <cerrno>
#include <cstring>

#include "system/SystemError.h"

namespace kvhost {

std::error_code LastSystemError() { return ErrnoCode(errno); }

std::string SystemErrorText(std::error_code error) { return std::strerror(error.value()); }

} // namespace kvhost
