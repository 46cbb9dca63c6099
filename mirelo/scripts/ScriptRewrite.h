// Rewriting the sections of a collection macro, each write judged by reading the
// section back.
#pragma once

#include <cstdint>

class CCollMacroManager;

namespace mirelo::scripts {

class CCollMacroPart;

// One section's new text: the parts follow each other directly. `after` names the
// sections (bits by position) that must hold their new texts before this one is
// written: the section that the next update compares is written last, so that an
// update that stops early still shows the macro stale.
struct SectionText {
    uint32_t code;
    const char* parts[5];
    unsigned after;
};

enum class WriteOutcome {
    Written,    // every section read back as written
    Failed,     // memory was short, or a section could not be read back
    NotStored,  // the host did not store a section (a folder it may not write, a full disk)
};

// Rewrites the sections in their order and judges each write by reading the section
// back; the results of the writes themselves are not looked at. The library counts as
// modified when a section that did not hold its new text before may hold it now. When memory
// is short for a text, the sections before it stay written and the rest are not.
WriteOutcome WriteScripts(CCollMacroManager& manager, CCollMacroPart& part, const SectionText (&sections)[4]);

} // namespace mirelo::scripts
