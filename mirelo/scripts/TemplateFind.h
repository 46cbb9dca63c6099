// What the reading of one script found where the library author keeps the call
// template, for the debug lines of the update that writes the macro.
#pragma once

#include <cstdint>

namespace mirelo::scripts {

struct TemplateFind {
    enum class Kind {
        NoMarkers,    // no "[MACRO_CALL" in the author's text
        Template,     // a block with a template to use
        TooLong,      // a block whose template is longer than the template area takes
        NoEndMarker,  // a "[MACRO_CALL" with no "MACRO_CALL]" after it: kept as the author's text
    };
    Kind kind = Kind::NoMarkers;
    int32_t line = 0;        // of the first "[MACRO_CALL", from 1; 0 without one
    int32_t secondLine = 0;  // of a "[MACRO_CALL" after the block, which a rewrite drops; 0 without one
    int32_t zeroLine = 0;    // of a zero byte with text after it, which is never read; 0 without one
    bool loneCarriageReturn = false;  // a template line ends with a carriage return alone
};

} // namespace mirelo::scripts
