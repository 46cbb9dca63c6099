// What identifies a module to the resource manager on ELF systems: the module's .res
// file, which it carries in a section of its own, and the module's name.
#pragma once

struct RSResFile;
using RSModuleInstance = const RSResFile*;
