// The module's compiled resources: the .res image of Mirelo.rc, linked into the module.
// Module load hands it to RSAddModule; it stays valid while the module is loaded.
#pragma once

#include <cstdint>

namespace mirelo {

const void* ResourceImageData();
uint32_t ResourceImageSize();

}  // namespace mirelo
