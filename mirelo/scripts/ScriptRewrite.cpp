/*
 * Joins the parts of each section in one scratch block, passes the text to the writer and compares
 * the part's section with that same block before and after the write. Bit i of `stored` is set
 * once section i reads back equal, and later sections test these bits through `after`. A failed
 * read-back does not end the loop, so sections that don't depend on it still get their turn.
 */
#include "scripts/ScriptRewrite.h"

#include <algorithm>
#include <cstring>

#include "catalogue/CollMacroManager.h"
#include "catalogue/NestedCalls.h"
#include "scripts/CollMacroPart.h"
#include "scripts/LibPartWriter.h"
#include "scripts/TextBlocks.h"

namespace mirelo::scripts {

WriteOutcome WriteScripts(CCollMacroManager& manager, CCollMacroPart& part, const SectionText (&sections)[4])
{
    // Sized for the longest section, zero byte included: parts of 3 and 4 characters need 8 bytes.
    int64_t scratchSize = 1;
    for (const SectionText& section : sections) {
        int64_t length = 1;
        for (const char* text : section.parts)
            if (text != nullptr)
                length += int64_t(std::strlen(text));
        scratchSize = std::max(scratchSize, length);
    }
    const CTextBlock scratch(AllocateTextBlock(scratchSize));
    if (!scratch)
        return WriteOutcome::Failed;

    CLibPartWriter writer;
    part.HandTo(writer);
    unsigned stored = 0;
    bool modified = false;
    WriteOutcome outcome = WriteOutcome::Written;
    for (unsigned i = 0; i < 4; ++i) {
        const SectionText& section = sections[i];
        // With `after` 3 and `stored` 1, bit 1 remains and the section is skipped.
        if ((section.after & ~stored) != 0)
            continue;  // what kept an earlier section from being stored decides the outcome
        CTextSink sink(scratch.Get(), scratchSize);
        for (const char* text : section.parts)
            if (text != nullptr)
                sink.Append(text);
        writer.SetSectionText(scratch.Get(), section.code);
        // No text held means there is nothing to write; an earlier NotStored stays the outcome.
        if (writer.SectionText(section.code) == nullptr) {
            if (outcome == WriteOutcome::Written)
                outcome = WriteOutcome::Failed;
            break;
        }
        // A section that already holds its new text is not changed by the write,
        // whether the host stores it or not.
        const bool heldBefore = part.SectionHolds(section.code, scratch.Get()) == CCollMacroPart::ReadBack::Holds;
        {
            // The inner braces end `writing` before the section is read back.
            const CWritingSections writing(manager);
            writer.WriteSections();
        }
        switch (part.SectionHolds(section.code, scratch.Get())) {
        case CCollMacroPart::ReadBack::Holds:
            stored |= 1u << i;
            modified = modified || !heldBefore;
            break;
        case CCollMacroPart::ReadBack::Differs:
            // NotStored replaces an earlier Failed, while Failed only replaces Written, so
            // NotStored wins in either order.
            outcome = WriteOutcome::NotStored;
            break;
        case CCollMacroPart::ReadBack::Unreadable:
            modified = modified || !heldBefore;  // it may have been written
            if (outcome == WriteOutcome::Written)
                outcome = WriteOutcome::Failed;
            break;
        }
    }
    // The flag is only ever raised here, so a mark set earlier survives a run that changes
    // nothing.
    if (modified)
        manager.libraryModified = true;
    return outcome;
}

} // namespace mirelo::scripts
