// What identifies a module to the resource manager on ELF systems: the module's .res
// image, which it carries in a section of its own (the image names the module).
#pragma once

struct RSModuleImage;
using RSModuleInstance = const RSModuleImage*;
