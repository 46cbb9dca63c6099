// What identifies a module to the resource manager on Windows: the module's instance
// handle (HINSTANCE), whose resource section holds the module's resources.
#pragma once

struct HINSTANCE__;
using RSModuleInstance = HINSTANCE__*;
