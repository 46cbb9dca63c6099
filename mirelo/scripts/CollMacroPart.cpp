/*
 * Looks up one collection macro in the host by its GUID, then reads, searches and compares its
 * script sections. The constructor's search fills the record whose index each section request
 * uses, so Found() has to hold before anything is read. Reads pass through RequestSection and
 * ReadSection, which turn a host handle into owned, zero-ended text. HandTo comes after the test
 * for overwriting, because it gives the record's location away.
 */
#include "scripts/CollMacroPart.h"

#include <cstring>

#include "catalogue/CollMacroManager.h"
#include "frame/BoundedCopy.h"
#include "frame/HostServices.h"
#include "korvan/sdk/FourCC.h"
#include "kvplatform/Debug.h"
#include "kvplatform/IO.h"
#include "scripts/LibPartWriter.h"

namespace mirelo::scripts {

CCollMacroPart::CCollMacroPart(const char* collGuid)
{
    CopyText(record_.unID, collGuid);
    found_ = host::SearchLibPart(&record_) == 0;
}

CHandleHolder CCollMacroPart::ReadSection(uint32_t sectionCode, bool* absent) const
{
    QBHandle text = nullptr;
    int32_t err = RequestSection(sectionCode, text);
    // A caller that passes no `absent` gets no second request: the first refusal already yields an
    // empty holder.
    if (err != 0 && absent != nullptr) {
        // Whatever code a host gives for a section the part does not have: the
        // section is asked for once more, and only a second refusal means it is
        // not there, so that a one-off failure never passes for it.
        err = RequestSection(sectionCode, text);
        *absent = err != 0;
    }
    if (err != 0)
        return CHandleHolder();
    TerminateHandleText(text);  // memory short: no text, and not absent either
    return CHandleHolder(text);
}

int32_t CCollMacroPart::RequestSection(uint32_t sectionCode, QBHandle& text) const
{
    kvsdk::SectionHeader header{};
    header.sectType = sectionCode;
    text = nullptr;
    const int32_t err = host::GetLibPartSection(record_.index, &header, &text);
    if (err != 0) {
        // A refused request may still have left a handle in `text`; the holder frees it at the end
        // of this block.
        const CHandleHolder discarded(text);
        text = nullptr;
    }
    return err;
}

int32_t CCollMacroPart::Replaced3DBlockLine(CCollMacroManager& manager, const char* block2D) const
{
    const CHandleHolder script3D = ReadSection(kvsdk::kSect3DScript);
    CTextBlock block3D;
    char unused[kTemplateAreaLen];
    TemplateFind found;
    if (!script3D || !manager.ExtractMacroCall(block3D, unused, script3D.Get(), &found) || !block3D)
        return 0;
    return std::strcmp(block3D.Get(), block2D) != 0 ? found.line : 0;
}

bool CCollMacroPart::ReadTemplate(CCollMacroManager& manager, AuthorsBlocks& blocks, char* callTemplate,
                                  CHandleHolder& script2D) const
{
    std::memset(callTemplate, 0, kTemplateAreaLen);
    bool absent = false;
    script2D = ReadSection(kvsdk::kSect2DScript, &absent);
    if (!script2D && !absent)
        return false;
    if (script2D && !manager.ExtractMacroCall(blocks.of2D, callTemplate, script2D.Get(), &blocks.in2D))
        return false;
    // The area was zeroed above, so an empty first byte means the 2D script gave no template, even
    // if `of2D` now holds a block.
    if (callTemplate[0] != '\0') {
        if (DBShown())
            blocks.replaced3DLine = Replaced3DBlockLine(manager, blocks.of2D.Get());
        return true;
    }
    const CHandleHolder script3D = ReadSection(kvsdk::kSect3DScript, &absent);
    if (!script3D && !absent)
        return false;
    return !script3D || manager.ExtractMacroCall(blocks.of3D, callTemplate, script3D.Get(), &blocks.in3D);
}

CCollMacroPart::ReadBack CCollMacroPart::SectionHolds(uint32_t sectionCode, const char* text) const
{
    const CHandleHolder section = ReadSection(sectionCode);
    if (!section)
        return ReadBack::Unreadable;
    const size_t length = std::strlen(text);
    // Lengths are compared first, so memcmp stays within the section and a 7-byte section that
    // merely begins with a 5-byte `text` gives Differs.
    const bool same = size_t(HandleTextLength(section.Get())) == length &&
                      std::memcmp(*section.Get(), text, length) == 0;
    return same ? ReadBack::Holds : ReadBack::Differs;
}

bool CCollMacroPart::SectionLacks(CCollMacroManager& manager, uint32_t sectionCode, const char* text) const
{
    bool absent = false;
    const CHandleHolder section = ReadSection(sectionCode, &absent);
    // A failed read gives false, so it does not by itself make an update rewrite the macro.
    return section ? manager.SectionLacksText(text, section.Get()) : absent;
}

bool CCollMacroPart::CannotBeOverwritten() const
{
    // The location is dereferenced below, and it is also null once HandTo has run.
    if (record_.location == nullptr)
        return true;
    const IO::File file(*record_.location, IO::File::Fail);
    bool isProtected = false;
    file.IsWriteProtected(&isProtected);
    return isProtected && !file.IsWriteable();
}

void CCollMacroPart::HandTo(CLibPartWriter& writer)
{
    writer.SetLibPart(record_);
    // Without this the destructor would delete the location the writer now owns. The index stays,
    // so sections can still be read back.
    record_.location = nullptr;
}

} // namespace mirelo::scripts
