// Reading a QBDG dialog resource into the dialog's layout.
#pragma once

#include <cstdint>
#include <string>

#include "kvplatform/UiDriver.h"

namespace kvplatform::dg {

// The layout: a 32-bit count of the bytes that follow; six 16-bit values of which the
// last two are the width and height; the zero-ended title; a 16-bit item count; per
// item seven 16-bit values (number, kind, style, x, y, width, height) and the data of
// its kind. False with a reason for an unknown kind or a resource that ends too soon.
bool ParseDialogResource(const uint8_t* data, uint32_t size, KV::DialogView* layout, std::string* reason);

} // namespace kvplatform::dg
