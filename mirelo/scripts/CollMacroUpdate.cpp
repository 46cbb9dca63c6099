// Keeping a collection macro's scripts in step with its members: the up-to-date test,
// the texts the four scripts are rewritten to, and the pass over the whole catalogue,
// one update for each collection macro however many container subtypes name it, with
// its warning for every collection macro that cannot be overwritten. The macro part is
// read in CollMacroPart.cpp and its scripts are written in ScriptRewrite.cpp.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "catalogue/CollMacroManager.h"
#include "catalogue/NestedCalls.h"
#include "catalogue/FileNameList.h"
#include "frame/BoundedCopy.h"
#include "frame/Handles.h"
#include "frame/HostServices.h"
#include "frame/Strings.h"
#include "korvan/sdk/FourCC.h"
#include "kvplatform/DG.h"
#include "kvplatform/Debug.h"
#include "scripts/CollMacroPart.h"
#include "scripts/ScriptRewrite.h"
#include "scripts/TextBlocks.h"

using namespace mirelo;
using namespace mirelo::scripts;
using Members = TypVektor<LibPartMainData, StdAllokator>;

namespace {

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

// Container subtypes that name the same collection macro share it: the macro calls the
// members of all of them, in catalogue order, each file name once. Were each entry to
// write the macro with its own members, every pass would rewrite it once per entry and
// leave only the last entry's components callable.

// The debug line for a collection macro that an update leaves as it is.
void LeftUnwritten(const char* collName, const char* why)
{
    DBPrintf("Mirelo: collection macro \"%s\" left unwritten: %s\n", collName, why);
}

// The debug lines for what the rewrite does with a script's author's text: a marker
// block that gives no template stays as the author wrote it; a second block, and the
// text after a zero byte that ends the script early, go.
void NoteAuthorsScript(const char* collName, const TemplateFind& found, const char* script)
{
    if (found.kind == TemplateFind::Kind::NoEndMarker)
        DBPrintf("Mirelo: collection macro \"%s\": the \"[MACRO_CALL\" on line %d of its %s script has no "
                 "\"MACRO_CALL]\" after it: no call template is read from it, and its lines from there on are kept "
                 "as they are\n",
                 collName, int(found.line), script);
    else if (found.kind == TemplateFind::Kind::TooLong)
        DBPrintf("Mirelo: collection macro \"%s\": the call template on line %d of its %s script is longer than %d "
                 "characters and is not used; its block stays as it is, for you to shorten\n",
                 collName, int(found.line), script, int(kTemplateAreaLen - 2));
    if (found.secondLine != 0)
        DBPrintf("Mirelo: collection macro \"%s\": the second \"[MACRO_CALL\" on line %d of its %s script is not used: "
                 "only the first block is kept, and the rewrite drops the text after that block\n",
                 collName, int(found.secondLine), script);
    if (found.zeroLine != 0)
        DBPrintf("Mirelo: collection macro \"%s\": its %s script ends early at a zero byte on line %d: the text after "
                 "it is not read, and the rewrite drops it\n",
                 collName, script, int(found.zeroLine));
}

// The debug lines for the author's text of both scripts, and for a 3D script's block
// that gives way to the 2D script's.
void NoteAuthorsText(const char* collName, const AuthorsBlocks& blocks)
{
    NoteAuthorsScript(collName, blocks.in2D, "2D");
    NoteAuthorsScript(collName, blocks.in3D, "3D");
    if (blocks.replaced3DLine != 0)
        DBPrintf("Mirelo: collection macro \"%s\": the marker block on line %d of its 3D script is not the 2D "
                 "script's: the rewrite replaces it with the 2D script's block, which gives the call template\n",
                 collName, int(blocks.replaced3DLine));
}

// The debug lines for a macro about to be written with its author's text: what of the
// author's text the rewrite keeps, replaces or drops, then where the template was taken
// from (the first markers count, so a comment that mentions them takes the template's
// place) and what in it makes the calls other than the author may expect.
void NoteTemplate(const char* collName, const AuthorsBlocks& blocks, const char* callTemplate)
{
    NoteAuthorsText(collName, blocks);
    const TemplateFind* found = blocks.TemplateFound();
    if (found == nullptr)
        return;
    DBPrintf("Mirelo: collection macro \"%s\" is written with the call template from line %d of its %s script\n",
             collName, int(found->line), found == &blocks.in2D ? "2D" : "3D");
    if (CCollMacroManager::QuotesUnpaired(callTemplate))
        DBPrintf("Mirelo: collection macro \"%s\": its call template holds an odd number of double quotes, so "
                 "every component's call repeats it unreplaced\n",
                 collName);
    if (found->loneCarriageReturn)
        DBPrintf("Mirelo: collection macro \"%s\": the call template on line %d of its %s script ends lines with a "
                 "carriage return alone: only a line feed starts a line, so only the \"!\" of its first line becomes "
                 "live in the calls\n",
                 collName, int(found->line), found == &blocks.in2D ? "2D" : "3D");
}

// WriteScripts, with a debug line for a macro that it left unwritten or only partly written.
WriteOutcome WriteScriptsNoting(CCollMacroManager& manager, CCollMacroPart& part, const SectionText (&sections)[4],
                                const char* collName)
{
    const WriteOutcome outcome = WriteScripts(manager, part, sections);
    if (outcome == WriteOutcome::NotStored)
        LeftUnwritten(collName, "the host did not store a script written to it");
    else if (outcome == WriteOutcome::Failed)
        LeftUnwritten(collName, "memory is short, or a written script cannot be read back");
    return outcome;
}

// Whether the macro may be written from the entry's members: not while the last
// collection missed some of them, since the calls of those would be deleted.
bool MembersComplete(const SCollMacroId& entry)
{
    if (!entry.valid || !entry.membersIncomplete)
        return entry.valid;
    DBPrintf("Mirelo: collection macro \"%s\" left unwritten: the components of \"%s\" are incomplete\n",
             entry.collName, entry.typeName);
    return false;
}

// The entries that name the collection macro of entry `index`, in catalogue order,
// `index` among them; the host's library index tells the macro. Empty when the members
// of one of them are not complete: the macro is left alone until they are.
std::vector<uint32_t> EntriesSharingMacro(const CCollMacroManager& manager, uint32_t index)
{
    const int32_t collIndex = manager.collMacros[index].collIndex;
    std::vector<uint32_t> group;
    for (uint32_t i = 0; i < manager.collMacros.Count(); ++i) {
        const SCollMacroId& entry = manager.collMacros[i];
        if (i != index && entry.collIndex != collIndex)
            continue;
        if (!MembersComplete(entry))
            return {};
        group.push_back(i);
    }
    return group;
}

// The entries grouped by the collection macro they name, the groups in the order of
// their first entries. A group with an entry whose members are not complete is left
// out, as the entry alone would be.
std::vector<std::vector<uint32_t>> GroupEntriesByMacro(const CCollMacroManager& manager)
{
    struct Group {
        std::vector<uint32_t> entries;
        bool valid = true;
    };
    std::vector<Group> groups;
    std::unordered_map<int32_t, size_t> byMacro;  // by the macro's library index
    for (uint32_t i = 0; i < manager.collMacros.Count(); ++i) {
        const SCollMacroId& entry = manager.collMacros[i];
        const auto [found, added] = byMacro.try_emplace(entry.collIndex, groups.size());
        if (added)
            groups.emplace_back();
        groups[found->second].entries.push_back(i);
        groups[found->second].valid = groups[found->second].valid && MembersComplete(entry);
    }
    std::vector<std::vector<uint32_t>> usable;
    for (Group& group : groups)
        if (group.valid)
            usable.push_back(std::move(group.entries));
    return usable;
}

uint32_t TotalMembers(const CCollMacroManager& manager, const std::vector<uint32_t>& group)
{
    uint64_t total = 0;
    for (uint32_t i : group)
        total += manager.collMacros[i].members.Count();
    return uint32_t(std::min<uint64_t>(total, UINT32_MAX / sizeof(LibPartMainData)));
}

// The members that the collection macro of a group of entries calls.
class CMacroMembers {
public:
    CMacroMembers(const CCollMacroManager& manager, const std::vector<uint32_t>& group)
        : merged_(group.size() > 1 ? TotalMembers(manager, group) : 0, 10)
    {
        if (group.size() == 1) {
            members_ = &manager.collMacros[group.front()].members;
            return;
        }
        CFileNameList names;
        for (uint32_t i : group)
            for (const LibPartMainData& member : manager.collMacros[i].members) {
                SFileName name;
                CopyText(name.name, member.fileName);
                if (names.Contains(name))
                    continue;
                if (!merged_.Append(member) || !names.Append(name, member.libIndex)) {
                    LeftUnwritten(manager.collMacros[group.front()].collName, "memory is short");
                    return;  // no list
                }
            }
        members_ = &merged_;
    }
    CMacroMembers(const CMacroMembers&) = delete;
    CMacroMembers& operator=(const CMacroMembers&) = delete;

    // Null when memory was short.
    const Members* Get() const { return members_; }

private:
    Members merged_;
    const Members* members_ = nullptr;
};

// Updates the collection macro of entry `index` so that it calls `members`.
int UpdateForMembers(CCollMacroManager& manager, uint32_t index, const Members& members)
{
    const SCollMacroId& entry = manager.collMacros[index];
    CCollMacroPart part(entry.collGuid);
    if (!part.Found()) {
        LeftUnwritten(entry.collName, "the host does not find it");
        return CCollMacroManager::kFailed;
    }

    AuthorsBlocks blocks;
    char callTemplate[kTemplateAreaLen];
    CHandleHolder script2D;
    const bool templateRead = part.ReadTemplate(manager, blocks, callTemplate, script2D);

    char header[kHeaderAreaLen] = {};
    manager.BuildHeaderComment(header, entry.collName);
    const CTextBlock endText(manager.BuildEndPtText());
    const CTextBlock valueList(manager.BuildValueList(members));
    const CTextBlock callBlock(manager.BuildMacroCallBlock(callTemplate, members));
    if (!endText || !valueList || !callBlock) {
        LeftUnwritten(entry.collName, "memory is short");
        return CCollMacroManager::kFailed;
    }

    // The header comment and the 3D script are never compared, so a new host
    // version alone rewrites nothing.
    bool differs = script2D ? manager.SectionLacksText(callBlock.Get(), script2D.Get())
                            : part.SectionLacks(manager, kvsdk::kSect2DScript, callBlock.Get());
    script2D.Reset();
    differs = differs || part.SectionLacks(manager, kvsdk::kSectParamScript, endText.Get());
    differs = differs || part.SectionLacks(manager, kvsdk::kSectMasterScript, valueList.Get());
    if (!differs)
        return CCollMacroManager::kUnchanged;
    if (part.CannotBeOverwritten()) {
        LeftUnwritten(entry.collName, "its file cannot be overwritten");
        return CCollMacroManager::kCannotOverwrite;
    }
    if (!templateRead) {  // a rewrite would lose the author's template
        LeftUnwritten(entry.collName, "a script that may hold its call template cannot be read");
        return CCollMacroManager::kFailed;
    }
    NoteTemplate(entry.collName, blocks, callTemplate);

    // The marker blocks stand first, so the next update finds the same template. The
    // 2D script, which the next update compares, waits for the 3D script, which it
    // does not.
    const char* block2D = blocks.For2D();
    const char* block3D = blocks.For3D();
    const SectionText sections[4] = {
        {kvsdk::kSectParamScript, {header, endText.Get()}, 0},
        {kvsdk::kSectMasterScript, {header, valueList.Get()}, 0},
        {kvsdk::kSect3DScript, {block3D, block3D ? "\n" : nullptr, header, "\n\n", callBlock.Get()}, 0},
        {kvsdk::kSect2DScript, {block2D, block2D ? "\n" : nullptr, header, "\n\n", callBlock.Get()}, 1u << 2},
    };
    switch (WriteScriptsNoting(manager, part, sections, entry.collName)) {
    case WriteOutcome::Written: return CCollMacroManager::kWritten;
    case WriteOutcome::NotStored: return CCollMacroManager::kCannotOverwrite;
    case WriteOutcome::Failed: break;
    }
    return CCollMacroManager::kFailed;
}

// Updates the collection macro that a group of entries names; its first entry gives
// the header comment. False exactly when the macro cannot be overwritten.
bool UpdateGroupMacro(CCollMacroManager& manager, const std::vector<uint32_t>& group)
{
    int result = CCollMacroManager::kFailed;
    try {
        const CMacroMembers members(manager, group);
        if (members.Get() != nullptr && members.Get()->IsEmpty())
            return manager.UpdateEmptyCollMacro(int32_t(group.front()));
        if (members.Get() != nullptr)
            result = UpdateForMembers(manager, group.front(), *members.Get());
    } catch (...) {
    }
    return result != CCollMacroManager::kCannotOverwrite;
}

} // namespace

int CCollMacroManager::UpdateCollMacro(int32_t index)
{
    try {
        if (index < 0 || uint32_t(index) >= collMacros.Count())
            return kFailed;
        const CCatalogueEntriesInUse hold(*this);
        const std::vector<uint32_t> group = EntriesSharingMacro(*this, uint32_t(index));
        if (group.empty())
            return kFailed;
        const CMacroMembers members(*this, group);
        if (members.Get() == nullptr)
            return kFailed;
        return UpdateForMembers(*this, uint32_t(index), *members.Get());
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
        if (!part.Found()) {
            LeftUnwritten(entry.collName, "the host does not find it");
            return true;
        }

        char header[kHeaderAreaLen] = {};
        BuildHeaderComment(header, entry.collName);
        const CTextBlock endText(BuildEndPtText());
        const CTextBlock valueList(BuildValueList(entry.members));
        if (!endText || !valueList) {
            LeftUnwritten(entry.collName, "memory is short");
            return true;
        }

        const bool differs = part.SectionLacks(*this, kvsdk::kSectParamScript, endText.Get()) ||
                             part.SectionLacks(*this, kvsdk::kSectMasterScript, valueList.Get());
        if (!differs)
            return true;
        if (part.CannotBeOverwritten()) {
            LeftUnwritten(entry.collName, "its file cannot be overwritten");
            return false;
        }

        AuthorsBlocks blocks;
        char callTemplate[kTemplateAreaLen];
        CHandleHolder script2D;
        if (!part.ReadTemplate(*this, blocks, callTemplate, script2D)) {
            LeftUnwritten(entry.collName, "a script that may hold its call template cannot be read");
            return true;
        }
        script2D.Reset();
        NoteAuthorsText(entry.collName, blocks);

        // Without members the 2D and 3D scripts keep only the author's marker blocks.
        // The master script, which the next update compares, is written last and only
        // when the others hold their new texts.
        const char* block2D = blocks.For2D();
        const char* block3D = blocks.For3D();
        const SectionText sections[4] = {
            {kvsdk::kSectParamScript, {header, endText.Get()}, 0},
            {kvsdk::kSect3DScript, {block3D, block3D ? "\n" : nullptr, block3D ? header : nullptr}, 0},
            {kvsdk::kSect2DScript, {block2D, block2D ? "\n" : nullptr, block2D ? header : nullptr}, 0},
            {kvsdk::kSectMasterScript, {header, valueList.Get()}, 0b111},
        };
        return WriteScriptsNoting(*this, part, sections, entry.collName) != WriteOutcome::NotStored;
    } catch (...) {
        return true;
    }
}

void CCollMacroManager::UpdateAllCollMacros()
{
    if (WritingSections())
        return;
    // The entries are held, so no rebuild changes them while the updates write and the
    // host calls back; the rebuild that arrives meanwhile is the caller's to run. The
    // refreshes the writes bring about start no pass of their own inside this one.
    const CWritingSections writing(*this);
    const CCatalogueEntriesInUse hold(*this);
    std::vector<std::vector<uint32_t>> groups;
    try {
        groups = GroupEntriesByMacro(*this);
    } catch (...) {
        return;  // memory is short: the pass ends before it has written anything
    }
    for (const std::vector<uint32_t>& group : groups) {
        char collName[kvsdk::kNameLen];
        CopyText(collName, collMacros[group.front()].collName);
        if (!UpdateGroupMacro(*this, group))
            ShowCannotOverwriteWarning(collName);
    }
}
