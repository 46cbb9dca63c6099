#include <cstdlib>

#include "Environment.h"

namespace e2e {

void SetVariable(const char* name, const std::string& value)
{
    _putenv_s(name, value.c_str());  // an empty value removes the variable
}

} // namespace e2e
