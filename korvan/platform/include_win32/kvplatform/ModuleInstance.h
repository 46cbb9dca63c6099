// What identifies a module to the resource manager on Windows: the module's instance
// handle (HINSTANCE), whose resource section holds the module's resources. The
// module is named by its file name as the system gives it, in UTF-8.
#pragma once

struct HINSTANCE__;
using RSModuleInstance = HINSTANCE__*;
