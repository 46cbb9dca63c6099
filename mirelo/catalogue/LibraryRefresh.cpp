// Bringing the catalogue up to date after a library notification, then having every
// collection macro rewritten from it.
#include <cstring>
#include <new>
#include <string>

#include "catalogue/CollMacroManager.h"
#include "catalogue/NestedCalls.h"
#include "catalogue/FileNameList.h"
#include "catalogue/LibPartRecords.h"
#include "catalogue/OrphanedParts.h"
#include "frame/BoundedCopy.h"
#include "frame/HostServices.h"
#include "korvan/sdk/FourCC.h"
#include "korvan/sdk/ResultCodes.h"
#include "kvplatform/Debug.h"
#include "kvplatform/Texts.h"

using namespace mirelo;

namespace {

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

// Why no call of a collection macro could reach the part under its file name, or null
// when one can: a name longer than a member's 31 characters would be called cut, and
// a double quote would end the called name inside the macro's script.
const char* UncallableName(const kvsdk::LibPartRecord& part)
{
    if (FieldTextLength(part.fileName) >= int32_t(sizeof(LibPartMainData::fileName)))
        return "its file name is longer than 31 characters";
    if (std::memchr(part.fileName, '"', sizeof part.fileName) != nullptr)
        return "its file name holds a double quote";
    return nullptr;
}

void PassOverMember(const SCollMacroId& entry, const kvsdk::LibPartRecord& part, const char* why)
{
    DBPrintf("Mirelo: component \"%s\" (#%d) of \"%s\" passed over: %s\n", part.fileName, part.index,
             entry.typeName, why);
}

// The folder of library part `index`'s file, in the code page of the debug lines; empty
// when the host cannot say or memory is short for it.
void FolderOf(int32_t index, char (&folder)[256])
{
    folder[0] = '\0';
    kvsdk::LibPartRecord part;
    ClearRecord(part);
    part.index = index;
    if (host::GetLibPart(&part) == 0 && part.location != nullptr) {
        const std::string& path = part.location->GetPath();
        const size_t slash = path.find_last_of("/\\");
        try {
            if (slash != std::string::npos)
                CopyText(folder, CHUtf8ToCp1252(path.substr(0, slash)).c_str());
        } catch (const std::bad_alloc&) {
        }
    }
    DeleteLocation(part);
}

// Names both folders: only the author knows which of the two files was meant.
void PassOverSecondFile(const SCollMacroId& entry, const kvsdk::LibPartRecord& part, int32_t first)
{
    char firstFolder[256];
    char thisFolder[256];
    FolderOf(first, firstFolder);
    FolderOf(part.index, thisFolder);
    DBPrintf("Mirelo: component \"%s\" (#%d) of \"%s\" passed over: a part of the same file name is "
             "collected already, #%d in \"%s\"; this one is in \"%s\"\n",
             part.fileName, part.index, entry.typeName, first, firstFolder, thisFolder);
}

void MembersIncomplete(SCollMacroId& entry, const char* why)
{
    entry.membersIncomplete = true;
    DBPrintf("Mirelo: the components of \"%s\" are incomplete: %s\n", entry.typeName, why);
}

} // namespace

bool CCollMacroManager::Refresh(int32_t libIndex)
{
    // A refresh nested in the add-on's own work keeps the flag the outer one reports.
    const bool nested = EntriesHeld();
    if (!nested)
        libraryModified = false;
    if (SaveInProgress())
        return true;
    if (libIndex == 0) {
        if (nested) {
            rebuildPending_ = true;
            return true;
        }
        rebuildPending_ = false;
        RefreshAll();
    } else {
        RefreshPart(libIndex);
    }
    RunDeferredRebuild();
    return true;
}

void CCollMacroManager::WithEntriesHeld(CWorkRef work)
{
    {
        const CCatalogueEntriesInUse hold(*this);
        work();
    }
    RunDeferredRebuild();
}

void CCollMacroManager::RunDeferredRebuild()
{
    if (!rebuildPending_ || EntriesHeld())
        return;
    // Once: the notifications that the rebuild's own update brings about would only
    // show it its own writes again.
    RefreshAll();
    rebuildPending_ = false;
}

void CCollMacroManager::RefreshAll()
{
    ScanContainers();
    if (DBShown())
        NoteOrphanedParts();
    if (containerCount == 0)
        return;
    CollectAllMembers();
    UpdateAllCollMacros();
}

void CCollMacroManager::CollectAllMembers()
{
    CFileNameList collected;
    int32_t count = 0;
    const bool counted = host::GetLibPartCount(&count) == 0;

    // An entry whose members cannot all be collected (the host cannot answer, memory
    // is short) keeps its collection macro as it is until a collection succeeds: the
    // macro would be written without them.
    for (uint32_t e = 0; e < collMacros.Count(); ++e) {
        SCollMacroId& entry = collMacros[e];
        entry.members.Clear();
        entry.membersIncomplete = false;
        if (!counted) {
            MembersIncomplete(entry, "the host cannot count its parts");
            continue;
        }
        int32_t last = 0;
        int32_t start = 0;
        for (;;) {
            bool failed = false;
            const int32_t index = FindNextSubtype(entry.subtypeUnID, start, &failed);
            if (failed)
                MembersIncomplete(entry, "the host cannot count its parts");
            if (failed || index > count || index <= last)
                break;
            start = index + 1;
            last = index;
            kvsdk::LibPartRecord part;
            if (!ReadPartWithFile(index, part, failed)) {
                if (failed)
                    MembersIncomplete(entry, "the host cannot report one of them");
                else
                    PassOverMember(entry, part, "it has no file in a library folder");
                continue;
            }
            if (const char* why = UncallableName(part)) {
                PassOverMember(entry, part, why);
                continue;
            }
            const SFileName name = StoredFileName(part);
            if (const int32_t first = collected.CollectedAt(name)) {
                PassOverSecondFile(entry, part, first);
                continue;
            }
            LibPartMainData member;
            member.Set(index, part.fileName);
            if (!entry.members.Append(member))
                MembersIncomplete(entry, "memory is short");
            collected.Append(name, index);
        }
    }
}

bool CCollMacroManager::CompleteMembersOfMacro(int32_t index)
{
    if (index < 0 || uint32_t(index) >= collMacros.Count())
        return true;  // no entry: the save refuses the index itself
    const int32_t collIndex = collMacros[uint32_t(index)].collIndex;
    auto incomplete = [&] {
        for (const SCollMacroId& entry : collMacros)
            if (entry.collIndex == collIndex && entry.membersIncomplete)
                return true;
        return false;
    };
    if (!incomplete())
        return true;
    // All entries anew: a file name goes to the first entry that has it, and an entry
    // that missed members may have missed one that a later entry then took.
    CollectAllMembers();
    return !incomplete();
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
    const char* uncallable = container != nullptr ? UncallableName(part) : nullptr;
    if (uncallable != nullptr)
        PassOverMember(*container, part, uncallable);
    else if (container != nullptr) {
        const SFileName name = StoredFileName(part);
        bool known = false;
        for (const LibPartMainData& member : container->members)
            known = known || SameFileName(member.fileName, name.name);
        if (!known) {
            LibPartMainData member;
            member.Set(libIndex, part.fileName);
            if (!container->members.Append(member))
                MembersIncomplete(*container, "memory is short");
        }
    }
    UpdateAllCollMacros();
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
