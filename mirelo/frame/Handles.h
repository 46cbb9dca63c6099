// Helpers for the handles the host hands out.
#pragma once

#include "kvplatform/Handle.h"

namespace mirelo {

// Makes sure the section text in `text` ends with a zero byte: a handle that is empty
// or does not end with one grows by two zero bytes. No handle: nothing happens.
// When memory is short the handle is freed and the variable becomes null, so an
// unterminated text is never read.
void TerminateHandleText(QBHandle& text);

// Frees a parameter list: the value handle of every record of value kind 2, then the
// list itself. The variable is null afterwards.
void ReleaseParamList(QBHandle& params);

} // namespace mirelo
