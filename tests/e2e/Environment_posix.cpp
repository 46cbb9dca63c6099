/*
 * Sets a variable with setenv, replacing any earlier value, or removes it with unsetenv.
 */
#include <cstdlib>

#include "Environment.h"

namespace e2e {

void SetVariable(const char* name, const std::string& value)
{
    if (value.empty())
        unsetenv(name);
    else
        setenv(name, value.c_str(), 1);
}

} // namespace e2e
