// The test program's own environment, which the programs it starts inherit.
#pragma once

#include <string>

namespace e2e {

// Sets the variable `name` to `value`; an empty value removes it.
void SetVariable(const char* name, const std::string& value);

} // namespace e2e
