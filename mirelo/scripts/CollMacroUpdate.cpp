// Keeping a collection macro's scripts in step with its members: the up-to-date test,
// the write-protection test, the rewrite of the four scripts, and the pass over the
// whole catalogue with its warning for every collection macro that cannot be
// overwritten.
#include <algorithm>
#include <cstring>

#include "catalogue/CollMacroManager.h"
#include "frame/HostServices.h"
#include "frame/Handles.h"
#include "frame/Strings.h"
#include "frame/TextBuffer.h"
#include "korvan/sdk/FourCC.h"
#include "korvan/sdk/ResultCodes.h"
#include "kvplatform/DG.h"
#include "kvplatform/IO.h"
#include "scripts/LibPartWriter.h"
#include "scripts/TextBlocks.h"

using namespace mirelo;
using namespace mirelo::scripts;
using kvsdk::LibPartRecord;

namespace {

// The collection macro as the host reports it, for the length of one update. The
// location object in its record belongs to the update until the writer takes it.
class CCollMacroPart {
public:
    explicit CCollMacroPart(const char* collGuid)
    {
        CopyText(record_.unID, collGuid);
        found_ = host::SearchLibPart(&record_) == 0;
    }
    ~CCollMacroPart() { delete record_.location; }
    CCollMacroPart(const CCollMacroPart&) = delete;
    CCollMacroPart& operator=(const CCollMacroPart&) = delete;

    bool Found() const { return found_; }

    // The section's text, ended by a zero byte, or none when the host does not
    // deliver it. `absent` (when given) tells whether the part simply has no such
    // section, as opposed to a read that failed.
    CHandleHolder ReadSection(uint32_t sectionCode, bool* absent = nullptr) const
    {
        kvsdk::SectionHeader header{};
        header.sectType = sectionCode;
        QBHandle text = nullptr;
        const int32_t err = host::GetLibPartSection(record_.index, &header, &text);
        if (absent != nullptr)
            *absent = err == kvsdk::kErrNotFound;
        if (err != 0) {
            const CHandleHolder discarded(text);
            return CHandleHolder();
        }
        TerminateHandleText(text);  // memory short: no text, and not absent either
        return CHandleHolder(text);
    }

    // Fills the marker block and the call template from the 2D script, or from the 3D
    // script when the 2D script gives no template; `script2D` receives the 2D script.
    // False when a script that may hold the template could not be read: a rewrite
    // then would lose the author's template.
    bool ReadTemplate(CCollMacroManager& manager, char* markerBlock, char* callTemplate,
                      CHandleHolder& script2D) const
    {
        std::memset(markerBlock, 0, kMarkerAreaLen);
        std::memset(callTemplate, 0, kTemplateAreaLen);
        bool absent = false;
        script2D = ReadSection(kvsdk::kSect2DScript, &absent);
        if (!script2D && !absent)
            return false;
        if (script2D)
            manager.ExtractMacroCall(markerBlock, callTemplate, script2D.Get());
        if (callTemplate[0] == '\0') {
            const CHandleHolder script3D = ReadSection(kvsdk::kSect3DScript, &absent);
            if (!script3D && !absent)
                return false;
            if (script3D)
                manager.ExtractMacroCall(markerBlock, callTemplate, script3D.Get());
        }
        return true;
    }

    // True when the section is delivered and lacks `text`; a section the host does not
    // deliver counts as holding it.
    bool SectionLacks(CCollMacroManager& manager, uint32_t sectionCode, const char* text) const
    {
        const CHandleHolder section = ReadSection(sectionCode);
        return section && manager.SectionLacksText(text, section.Get());
    }

    // A file that is write-protected and not writeable is left alone. A part without
    // a file (loaded from an archive) cannot be written either.
    bool CannotBeOverwritten() const
    {
        if (record_.location == nullptr)
            return true;
        const IO::File file(*record_.location, IO::File::Fail);
        bool isProtected = false;
        file.IsWriteProtected(&isProtected);
        return isProtected && !file.IsWriteable();
    }

    // Hands the record, with its location object, to the writer.
    void HandTo(CLibPartWriter& writer)
    {
        writer.SetLibPart(record_);
        record_.location = nullptr;
    }

private:
    LibPartRecord record_{};
    bool found_ = false;
};

// One section's new text: the parts follow each other directly.
struct SectionText {
    uint32_t code;
    const char* parts[5];
};

// Rewrites the four scripts. False when memory is short: with nothing written when
// the scratch block is missing, else after the sections written before the first one
// the writer could not hold. Stopping there keeps the 2D script, written last and
// compared by the next update, stale, so that the next update writes them all again.
bool WriteScripts(CCollMacroManager& manager, CCollMacroPart& part, const SectionText (&sections)[4])
{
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
        return false;

    CLibPartWriter writer;
    manager.libraryModified = true;
    part.HandTo(writer);
    bool refused = false;
    for (const SectionText& section : sections) {
        // A refused section does not stop the others, but the 2D script, the one the
        // next update compares, then stays as it is, so that they are written again.
        if (refused && section.code == kvsdk::kSect2DScript)
            break;
        CTextSink sink(scratch.Get(), scratchSize);
        for (const char* text : section.parts)
            if (text != nullptr)
                sink.Append(text);
        writer.SetSectionText(scratch.Get(), section.code);
        if (writer.SectionText(section.code) == nullptr)
            return false;
        manager.writingSections = true;
        refused = writer.WriteSections() != 0 || refused;
    }
    return true;
}

void ShowCannotOverwriteWarning(const char* collName)
{
    char title[kStringBufferLen];
    char prefix[kStringBufferLen];
    char smallText[kStringBufferLen];
    char button[kStringBufferLen];
    FetchString(title, kListMessages, kMsgWarning);
    FetchString(prefix, kListMessages, kMsgRefreshCannotOverwrite);
    FetchString(smallText, kListMessages, kMsgRefreshCannotWrite);
    FetchString(button, kListMessages, kMsgOK);

    char largeText[kStringBufferLen + kvsdk::kNameLen + 1];
    CTextSink sink(largeText, sizeof largeText);
    sink.Append(prefix);  // ends with the opening double quote
    sink.Append(collName);
    sink.Append("\"");
    DGAlert(kDGAlertWarning, title, largeText, smallText, button, nullptr, nullptr);
}

} // namespace

int CCollMacroManager::UpdateCollMacro(int32_t index)
{
    try {
        if (index < 0 || uint32_t(index) >= collMacros.Count())
            return kFailed;
        const CCatalogueEntriesInUse hold(*this);
        const SCollMacroId& entry = collMacros[uint32_t(index)];
        CCollMacroPart part(entry.collGuid);
        if (!part.Found())
            return kFailed;

        char markerBlock[kMarkerAreaLen];
        char callTemplate[kTemplateAreaLen];
        CHandleHolder script2D;
        if (!part.ReadTemplate(*this, markerBlock, callTemplate, script2D))
            return kFailed;

        char header[kHeaderAreaLen] = {};
        BuildHeaderComment(header, entry.collName);
        const CTextBlock endText(BuildEndPtText());
        const CTextBlock valueList(BuildValueList(entry.members));
        const CTextBlock callBlock(BuildMacroCallBlock(callTemplate, entry.members));
        if (!endText || !valueList || !callBlock)
            return kFailed;

        // The header comment and the 3D script are never compared, so a new host
        // version alone rewrites nothing.
        bool differs = false;
        if (script2D) {
            differs = SectionLacksText(callBlock.Get(), script2D.Get());
            script2D.Reset();
        }
        differs = differs || part.SectionLacks(*this, kvsdk::kSectParamScript, endText.Get());
        differs = differs || part.SectionLacks(*this, kvsdk::kSectMasterScript, valueList.Get());
        if (!differs)
            return kUnchanged;
        if (part.CannotBeOverwritten())
            return kCannotOverwrite;

        // The marker block stands first, so the next update finds the same template.
        const char* afterBlock = markerBlock[0] != '\0' ? "\n" : nullptr;
        const SectionText sections[4] = {
            {kvsdk::kSectParamScript, {header, endText.Get()}},
            {kvsdk::kSectMasterScript, {header, valueList.Get()}},
            {kvsdk::kSect3DScript, {markerBlock, afterBlock, header, "\n\n", callBlock.Get()}},
            {kvsdk::kSect2DScript, {markerBlock, afterBlock, header, "\n\n", callBlock.Get()}},
        };
        return WriteScripts(*this, part, sections) ? kWritten : kFailed;
    } catch (...) {
        return kFailed;
    }
}

bool CCollMacroManager::UpdateEmptyCollMacro(int32_t index)
{
    try {
        if (index < 0 || uint32_t(index) >= collMacros.Count())
            return true;
        const CCatalogueEntriesInUse hold(*this);
        const SCollMacroId& entry = collMacros[uint32_t(index)];
        CCollMacroPart part(entry.collGuid);
        if (!part.Found())
            return true;

        char header[kHeaderAreaLen] = {};
        BuildHeaderComment(header, entry.collName);
        const CTextBlock endText(BuildEndPtText());
        const CTextBlock valueList(BuildValueList(entry.members));
        if (!endText || !valueList)
            return true;

        const bool differs = part.SectionLacks(*this, kvsdk::kSectParamScript, endText.Get()) ||
                             part.SectionLacks(*this, kvsdk::kSectMasterScript, valueList.Get());
        if (!differs)
            return true;
        if (part.CannotBeOverwritten())
            return false;

        char markerBlock[kMarkerAreaLen];
        char callTemplate[kTemplateAreaLen];
        CHandleHolder script2D;
        if (!part.ReadTemplate(*this, markerBlock, callTemplate, script2D))
            return true;
        script2D.Reset();

        // Without members the 2D and 3D scripts keep only the author's marker block.
        const bool hasBlock = markerBlock[0] != '\0';
        const char* blockText = hasBlock ? markerBlock : nullptr;
        const char* afterBlock = hasBlock ? "\n" : nullptr;
        const char* blockHeader = hasBlock ? header : nullptr;
        const SectionText sections[4] = {
            {kvsdk::kSectParamScript, {header, endText.Get()}},
            {kvsdk::kSectMasterScript, {header, valueList.Get()}},
            {kvsdk::kSect3DScript, {blockText, afterBlock, blockHeader}},
            {kvsdk::kSect2DScript, {blockText, afterBlock, blockHeader}},
        };
        WriteScripts(*this, part, sections);
        return true;
    } catch (...) {
        return true;
    }
}

void CCollMacroManager::UpdateAllCollMacros()
{
    if (writingSections)
        return;
    {
        const CCatalogueEntriesInUse hold(*this);
        // The count is read again before every entry: the updates write, and the host
        // calls back while they do.
        for (uint32_t i = 0; i < collMacros.Count(); ++i) {
            const SCollMacroId& entry = collMacros[i];
            if (!entry.valid)
                continue;
            char collName[kvsdk::kNameLen];
            CopyText(collName, entry.collName);
            const bool written = entry.members.IsEmpty() ? UpdateEmptyCollMacro(int32_t(i))
                                                         : UpdateCollMacro(int32_t(i)) != kCannotOverwrite;
            if (!written)
                ShowCannotOverwriteWarning(collName);
        }
        writingSections = false;
    }
    // A whole-library refresh that arrived during the pass runs now, unless an outer
    // caller still holds the entries and runs it itself.
    RunDeferredRebuild();
}
