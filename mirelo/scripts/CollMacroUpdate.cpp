// Keeping a collection macro's scripts in step with its members: the up-to-date test,
// the write-protection test, the rewrite of the four scripts, and the pass over the
// whole catalogue, one update for each collection macro however many container
// subtypes name it, with its warning for every collection macro that cannot be
// overwritten.
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "catalogue/CollMacroManager.h"
#include "catalogue/FileNameList.h"
#include "frame/HostServices.h"
#include "frame/Handles.h"
#include "frame/Strings.h"
#include "frame/TextBuffer.h"
#include "korvan/sdk/FourCC.h"
#include "korvan/sdk/ResultCodes.h"
#include "kvplatform/DG.h"
#include "kvplatform/Debug.h"
#include "kvplatform/IO.h"
#include "kvplatform/Texts.h"
#include "scripts/LibPartWriter.h"
#include "scripts/TextBlocks.h"

using namespace mirelo;
using namespace mirelo::scripts;
using kvsdk::LibPartRecord;
using Members = TypVektor<LibPartMainData, StdAllokator>;

namespace {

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
    explicit CCollMacroPart(const char* collGuid)
    {
        CopyText(record_.unID, collGuid);
        found_ = host::SearchLibPart(&record_) == 0;
    }
    ~CCollMacroPart() { DeleteLocation(record_); }
    CCollMacroPart(const CCollMacroPart&) = delete;
    CCollMacroPart& operator=(const CCollMacroPart&) = delete;

    bool Found() const { return found_; }

    // The section's text, ended by a zero byte, or none when the host does not
    // deliver it. `absent` (when given) tells whether the part simply has no such
    // section, as opposed to a read that failed.
    CHandleHolder ReadSection(uint32_t sectionCode, bool* absent = nullptr) const
    {
        QBHandle text = nullptr;
        int32_t err = RequestSection(sectionCode, text);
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

    // The host's answer for the section; on a refusal `text` is freed and null.
    int32_t RequestSection(uint32_t sectionCode, QBHandle& text) const
    {
        kvsdk::SectionHeader header{};
        header.sectType = sectionCode;
        text = nullptr;
        const int32_t err = host::GetLibPartSection(record_.index, &header, &text);
        if (err != 0) {
            const CHandleHolder discarded(text);
            text = nullptr;
        }
        return err;
    }

    // Fills the marker block and the call template from the 2D script, or from the 3D
    // script when the 2D script gives no template; `script2D` receives the 2D script,
    // `origin` (when given) where the template was found. False when a script that may
    // hold the template could not be read, or its marker block not be held: a rewrite
    // then would lose the author's template.
    bool ReadTemplate(CCollMacroManager& manager, CTextBlock& markerBlock, char* callTemplate,
                      CHandleHolder& script2D, TemplateOrigin* origin = nullptr) const
    {
        markerBlock.Reset();
        std::memset(callTemplate, 0, kTemplateAreaLen);
        TemplateOrigin found{"2D", 0};
        bool absent = false;
        script2D = ReadSection(kvsdk::kSect2DScript, &absent);
        if (!script2D && !absent)
            return false;
        if (script2D && !manager.ExtractMacroCall(markerBlock, callTemplate, script2D.Get(), &found.line))
            return false;
        if (callTemplate[0] == '\0') {
            const CHandleHolder script3D = ReadSection(kvsdk::kSect3DScript, &absent);
            if (!script3D && !absent)
                return false;
            CTextBlock block3D;
            int32_t line3D = 0;
            if (script3D && !manager.ExtractMacroCall(block3D, callTemplate, script3D.Get(), &line3D))
                return false;
            if (callTemplate[0] != '\0')
                found = {"3D", line3D};
            // The 3D script's block takes the place of the 2D script's only with a
            // template: a block whose template is too long to use is still the
            // author's, and is written back for a later edit to shorten.
            if (callTemplate[0] != '\0' || !markerBlock)
                markerBlock.Reset(block3D.Release());
        }
        if (origin != nullptr)
            *origin = callTemplate[0] != '\0' ? found : TemplateOrigin{};
        return true;
    }

    // Whether the section now holds exactly `text`, read back from the host. A refused
    // read tells nothing: a host's "no such section" and its short memory may share
    // one code.
    enum class ReadBack { Holds, Differs, Unreadable };
    ReadBack SectionHolds(uint32_t sectionCode, const char* text) const
    {
        const CHandleHolder section = ReadSection(sectionCode);
        if (!section)
            return ReadBack::Unreadable;
        const size_t length = std::strlen(text);
        const bool same = size_t(HandleTextLength(section.Get())) == length &&
                          std::memcmp(*section.Get(), text, length) == 0;
        return same ? ReadBack::Holds : ReadBack::Differs;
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
WriteOutcome WriteScripts(CCollMacroManager& manager, CCollMacroPart& part, const SectionText (&sections)[4])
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
        return WriteOutcome::Failed;

    CLibPartWriter writer;
    part.HandTo(writer);
    unsigned stored = 0;
    bool modified = false;
    WriteOutcome outcome = WriteOutcome::Written;
    for (unsigned i = 0; i < 4; ++i) {
        const SectionText& section = sections[i];
        if ((section.after & ~stored) != 0)
            continue;  // what kept an earlier section from being stored decides the outcome
        CTextSink sink(scratch.Get(), scratchSize);
        for (const char* text : section.parts)
            if (text != nullptr)
                sink.Append(text);
        writer.SetSectionText(scratch.Get(), section.code);
        if (writer.SectionText(section.code) == nullptr) {
            if (outcome == WriteOutcome::Written)
                outcome = WriteOutcome::Failed;
            break;
        }
        // A section that already holds its new text is not changed by the write,
        // whether the host stores it or not.
        const bool heldBefore = part.SectionHolds(section.code, scratch.Get()) == CCollMacroPart::ReadBack::Holds;
        manager.writingSections = true;
        writer.WriteSections();
        switch (part.SectionHolds(section.code, scratch.Get())) {
        case CCollMacroPart::ReadBack::Holds:
            stored |= 1u << i;
            modified = modified || !heldBefore;
            break;
        case CCollMacroPart::ReadBack::Differs:
            outcome = WriteOutcome::NotStored;
            break;
        case CCollMacroPart::ReadBack::Unreadable:
            modified = modified || !heldBefore;  // it may have been written
            if (outcome == WriteOutcome::Written)
                outcome = WriteOutcome::Failed;
            break;
        }
    }
    if (modified)
        manager.libraryModified = true;
    return outcome;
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

// Container subtypes that name the same collection macro share it: the macro calls the
// members of all of them, in catalogue order, each file name once. Were each entry to
// write the macro with its own members, every pass would rewrite it once per entry and
// leave only the last entry's components callable.

// The debug line for a collection macro that an update leaves as it is.
void LeftUnwritten(const char* collName, const char* why)
{
    DBPrintf("Mirelo: collection macro \"%s\" left unwritten: %s\n", collName, why);
}

// The debug lines for a macro about to be written with its author's call template: the
// first markers count, so a comment that mentions them takes the template's place.
void NoteTemplate(const char* collName, const TemplateOrigin& origin, const char* callTemplate)
{
    if (origin.script == nullptr)
        return;
    DBPrintf("Mirelo: collection macro \"%s\" is written with the call template from line %d of its %s script\n",
             collName, int(origin.line), origin.script);
    if (CCollMacroManager::QuotesUnpaired(callTemplate))
        DBPrintf("Mirelo: collection macro \"%s\": its call template holds an odd number of double quotes, so "
                 "every component's call repeats it unreplaced\n",
                 collName);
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

    CTextBlock markerBlock;
    char callTemplate[kTemplateAreaLen];
    CHandleHolder script2D;
    TemplateOrigin origin;
    const bool templateRead = part.ReadTemplate(manager, markerBlock, callTemplate, script2D, &origin);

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
    bool differs = false;
    if (script2D) {
        differs = manager.SectionLacksText(callBlock.Get(), script2D.Get());
        script2D.Reset();
    }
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
    NoteTemplate(entry.collName, origin, callTemplate);

    // The marker block stands first, so the next update finds the same template. The
    // 2D script, which the next update compares, waits for the 3D script, which it
    // does not.
    const char* afterBlock = markerBlock ? "\n" : nullptr;
    const SectionText sections[4] = {
        {kvsdk::kSectParamScript, {header, endText.Get()}, 0},
        {kvsdk::kSectMasterScript, {header, valueList.Get()}, 0},
        {kvsdk::kSect3DScript, {markerBlock.Get(), afterBlock, header, "\n\n", callBlock.Get()}, 0},
        {kvsdk::kSect2DScript, {markerBlock.Get(), afterBlock, header, "\n\n", callBlock.Get()}, 1u << 2},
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

        CTextBlock markerBlock;
        char callTemplate[kTemplateAreaLen];
        CHandleHolder script2D;
        if (!part.ReadTemplate(*this, markerBlock, callTemplate, script2D)) {
            LeftUnwritten(entry.collName, "a script that may hold its call template cannot be read");
            return true;
        }
        script2D.Reset();

        // Without members the 2D and 3D scripts keep only the author's marker block.
        // The master script, which the next update compares, is written last and only
        // when the others hold their new texts.
        const bool hasBlock = bool(markerBlock);
        const char* afterBlock = hasBlock ? "\n" : nullptr;
        const char* blockHeader = hasBlock ? header : nullptr;
        const SectionText sections[4] = {
            {kvsdk::kSectParamScript, {header, endText.Get()}, 0},
            {kvsdk::kSect3DScript, {markerBlock.Get(), afterBlock, blockHeader}, 0},
            {kvsdk::kSect2DScript, {markerBlock.Get(), afterBlock, blockHeader}, 0},
            {kvsdk::kSectMasterScript, {header, valueList.Get()}, 0b111},
        };
        return WriteScriptsNoting(*this, part, sections, entry.collName) != WriteOutcome::NotStored;
    } catch (...) {
        return true;
    }
}

void CCollMacroManager::UpdateAllCollMacros()
{
    if (writingSections)
        return;
    // The entries are held, so no rebuild changes them while the updates write and the
    // host calls back; the rebuild that arrives meanwhile is the caller's to run.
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
    writingSections = false;
}
