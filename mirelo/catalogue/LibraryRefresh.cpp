// Bringing the catalogue up to date after a library notification, then having every
// collection macro rewritten from it.
#include <new>

#include "catalogue/CollMacroManager.h"
#include "catalogue/FileNameList.h"
#include "catalogue/LibPartRecords.h"
#include "frame/HostServices.h"
#include "frame/TextBuffer.h"
#include "korvan/sdk/FourCC.h"
#include "korvan/sdk/ResultCodes.h"
#include "kvplatform/Texts.h"

using namespace mirelo;

namespace {

// Reads library part `index`; false when the host cannot report it (`failed`) or it
// has no file. The record's location is deleted either way.
bool ReadPartWithFile(int32_t index, kvsdk::LibPartRecord& part, bool& failed)
{
    ClearRecord(part);
    part.index = index;
    const int32_t got = host::GetLibPart(&part);
    const bool hasFile = part.location != nullptr;
    DeleteLocation(part);
    EndRecordTexts(part);
    failed = got != 0;
    return got == 0 && hasFile;
}

// The file name as the catalogue stores it: its first 31 characters. Names are
// compared in this form, so a longer name still matches the member it gave.
SFileName StoredFileName(const kvsdk::LibPartRecord& part)
{
    SFileName name;
    CopyText(name.name, part.fileName);
    return name;
}

bool SameFileName(const char* a, const char* b)
{
    return CHCompareTexts(a, -1, b, -1, kCHIgnoreCase, 0) == 0;
}

} // namespace

bool CCollMacroManager::Refresh(int32_t libIndex)
{
    // A refresh nested in the add-on's own work keeps the flag the outer one reports.
    const bool nested = entriesInUse > 0;
    if (!nested)
        libraryModified = false;
    if (saveInProgress)
        return true;
    if (libIndex == 0) {
        if (nested) {
            rebuildPending = true;
            return true;
        }
        rebuildPending = false;
        RefreshAll();
    } else {
        RefreshPart(libIndex);
    }
    RunDeferredRebuild();
    return true;
}

void CCollMacroManager::RunDeferredRebuild()
{
    if (!rebuildPending || entriesInUse > 0)
        return;
    // Once: the notifications that the rebuild's own update brings about would only
    // show it its own writes again.
    RefreshAll();
    rebuildPending = false;
}

void CCollMacroManager::UpdateHoldingEntries()
{
    CCatalogueEntriesInUse hold(*this);
    UpdateAllCollMacros();
}

void CCollMacroManager::RefreshAll()
{
    ScanContainers();
    if (containerCount == 0)
        return;
    CFileNameList collected;
    int32_t count = 0;
    const bool counted = host::GetLibPartCount(&count) == 0;

    // An entry whose members cannot all be collected (the host cannot answer, memory
    // is short) is left alone until the next refresh: its collection macro would be
    // written without them, and the save command would write it so too.
    for (uint32_t e = 0; e < collMacros.Count(); ++e) {
        SCollMacroId& entry = collMacros[e];
        if (!counted)
            entry.valid = false;
        int32_t last = 0;
        int32_t start = 0;
        for (;;) {
            bool failed = false;
            const int32_t index = FindNextSubtype(entry.subtypeUnID, start, &failed);
            if (failed)
                entry.valid = false;
            if (failed || index > count || index <= last)
                break;
            start = index + 1;
            last = index;
            kvsdk::LibPartRecord part;
            if (!ReadPartWithFile(index, part, failed)) {
                if (failed)
                    entry.valid = false;
                continue;
            }
            const SFileName name = StoredFileName(part);
            if (collected.Contains(name))
                continue;
            LibPartMainData member;
            member.Set(index, part.fileName);
            if (!entry.members.Append(member))
                entry.valid = false;
            collected.Append(name);
        }
    }
    UpdateHoldingEntries();
}

void CCollMacroManager::RefreshPart(int32_t libIndex)
{
    if (containerCount == 0 && ScanContainers() < 1)
        return;
    kvsdk::LibPartRecord part;
    ClearRecord(part);
    part.index = libIndex;
    const int32_t got = host::GetLibPart(&part);
    DeleteLocation(part);
    if (got != 0)
        return;
    EndRecordTexts(part);

    const int32_t matched = EntryOfParent(part.parentUnID);
    SCollMacroId* container = matched >= 0 ? &collMacros[uint32_t(matched)] : nullptr;
    if (container != nullptr) {
        const SFileName name = StoredFileName(part);
        bool known = false;
        for (const LibPartMainData& member : container->members)
            known = known || SameFileName(member.fileName, name.name);
        if (!known) {
            LibPartMainData member;
            member.Set(libIndex, part.fileName);
            container->members.Append(member);
        }
    }
    UpdateHoldingEntries();
}

int32_t CCollMacroManager::EntryOfParent(const char* parentUnID)
{
    const std::string_view parent(parentUnID);
    const auto known = parentEntries.find(parent);
    if (known != parentEntries.end())
        return known->second;
    int32_t matched = -1;
    bool answered = true;  // no comparison failed
    for (uint32_t e = 0; e < collMacros.Count() && matched < 0; ++e) {
        const int32_t same = host::LibPartRequest(kvsdk::kOpCompareUnIDs,
                                                  reinterpret_cast<intptr_t>(collMacros[e].subtypeUnID),
                                                  reinterpret_cast<intptr_t>(parentUnID));
        if (same == 0 || same == kvsdk::kErrSamePartOtherRevision)
            matched = int32_t(e);
        else if (same != kvsdk::kErrDifferentParts)
            answered = false;
    }
    // A failed comparison counts as no match for this part only.
    if (answered) {
        try {
            parentEntries.emplace(parent, matched);
        } catch (const std::bad_alloc&) {
            // Not kept: the next part with this parent asks the host again.
        }
    }
    return matched;
}
