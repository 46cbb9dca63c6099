// The collection macro as one update reads it from the host: its sections, its call
// template and whether its file may be written.
#pragma once

#include <cstdint>

#include "frame/Handles.h"
#include "korvan/sdk/Records.h"
#include "kvplatform/Handle.h"
#include "scripts/TextBlocks.h"

class CCollMacroManager;
class CLibPartWriter;

namespace mirelo::scripts {

// Where a macro's call template was taken from: the script and the line of its first
// "[MACRO_CALL"; no script when there is no template to use.
struct TemplateOrigin {
    const char* script = nullptr;  // "2D" or "3D"
    int32_t line = 0;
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

    // Fills the marker block and the call template from the 2D script, or from the 3D
    // script when the 2D script gives no template; `script2D` receives the 2D script,
    // `origin` (when given) where the template was found. False when a script that may
    // hold the template could not be read, or its marker block not be held: a rewrite
    // then would lose the author's template.
    bool ReadTemplate(CCollMacroManager& manager, CTextBlock& markerBlock, char* callTemplate,
                      CHandleHolder& script2D, TemplateOrigin* origin = nullptr) const;

    // Whether the section now holds exactly `text`, read back from the host. A refused
    // read tells nothing: a host's "no such section" and its short memory may share
    // one code.
    enum class ReadBack { Holds, Differs, Unreadable };
    ReadBack SectionHolds(uint32_t sectionCode, const char* text) const;

    // True when the section is delivered and lacks `text`; a section the host does not
    // deliver counts as holding it.
    bool SectionLacks(CCollMacroManager& manager, uint32_t sectionCode, const char* text) const;

    // A file that is write-protected and not writeable is left alone. A part without
    // a file (loaded from an archive) cannot be written either.
    bool CannotBeOverwritten() const;

    // Hands the record, with its location object, to the writer.
    void HandTo(CLibPartWriter& writer);

private:
    kvsdk::LibPartRecord record_{};
    bool found_ = false;
};

} // namespace mirelo::scripts
