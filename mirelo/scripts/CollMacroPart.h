// The collection macro as one update reads it from the host: its sections, its call
// template and whether its file may be written.
#pragma once

#include <cstdint>

#include "frame/Handles.h"
#include "korvan/sdk/Records.h"
#include "kvplatform/Handle.h"
#include "scripts/TemplateFind.h"
#include "scripts/TextBlocks.h"

class CCollMacroManager;
class CLibPartWriter;

namespace mirelo::scripts {

// The author's text that a rewrite of the 2D and 3D scripts keeps: the marker block of
// each script, what was found in each and which one gave the call template. Each script
// is written back with its own block, or the other's when it has none: a block that
// gives no template (too long, or without its end marker) stays beside the one that does.
struct AuthorsBlocks {
    CTextBlock of2D, of3D;
    TemplateFind in2D, in3D;  // in3D stays empty when the 2D script gives the template
    // The line of the 3D script's own block where the 2D script gives the template and
    // its block replaces that one; 0 otherwise. Read only while debug output is shown.
    int32_t replaced3DLine = 0;

    const char* For2D() const { return of2D ? of2D.Get() : of3D.Get(); }
    const char* For3D() const { return of3D ? of3D.Get() : of2D.Get(); }
    // Where the call template was found, or null without one.
    const TemplateFind* TemplateFound() const
    {
        return in2D.kind == TemplateFind::Kind::Template   ? &in2D
               : in3D.kind == TemplateFind::Kind::Template ? &in3D
                                                           : nullptr;
    }
};

// The collection macro as the host reports it, for the length of one update. The
// location object in its record belongs to the update until the writer takes it.
class CCollMacroPart {
public:
    explicit CCollMacroPart(const char* collGuid);
    ~CCollMacroPart() { DeleteLocation(record_); }
    CCollMacroPart(const CCollMacroPart&) = delete;
    CCollMacroPart& operator=(const CCollMacroPart&) = delete;

    bool Found() const { return found_; }

    // The section's text, ended by a zero byte, or none when the host does not
    // deliver it. `absent` (when given) tells whether the part simply has no such
    // section, as opposed to a read that failed.
    CHandleHolder ReadSection(uint32_t sectionCode, bool* absent = nullptr) const;

    // The host's answer for the section; on a refusal `text` is freed and null.
    int32_t RequestSection(uint32_t sectionCode, QBHandle& text) const;

    // Fills the marker blocks (`blocks`, as made) and the call template from the 2D
    // script, or from the 3D script when the 2D script gives no template; `script2D`
    // receives the 2D script.
    // False when a script that may hold the template could not be read, or its marker
    // block not be held: a rewrite then would lose the author's text.
    bool ReadTemplate(CCollMacroManager& manager, AuthorsBlocks& blocks, char* callTemplate,
                      CHandleHolder& script2D) const;

    // Whether the section now holds exactly `text`, read back from the host. A refused
    // read tells nothing: a host's "no such section" and its short memory may share
    // one code.
    enum class ReadBack { Holds, Differs, Unreadable };
    ReadBack SectionHolds(uint32_t sectionCode, const char* text) const;

    // True when the section lacks `text`: delivered without it, or plainly not there (the
    // host adds a section at its write). A section the host fails to deliver counts as
    // holding it.
    bool SectionLacks(CCollMacroManager& manager, uint32_t sectionCode, const char* text) const;

    // A file that is write-protected and not writeable is left alone. A part without
    // a file (loaded from an archive) cannot be written either.
    bool CannotBeOverwritten() const;

    // Hands the record, with its location object, to the writer.
    void HandTo(CLibPartWriter& writer);

private:
    // For the debug output: the line of the 3D script's marker block when it is not
    // `block2D`, which replaces it; 0 otherwise, or when it cannot be read.
    int32_t Replaced3DBlockLine(CCollMacroManager& manager, const char* block2D) const;

    kvsdk::LibPartRecord record_{};
    bool found_ = false;
};

} // namespace mirelo::scripts
