// The add-on's picture of the loaded library: the catalogue of container subtypes with
// their collection macros and member components, and the state that governs the host's
// nested calls into the add-on. One object exists from StartAddOn to StopAddOn.
//
// The operations are implemented where their subsystem lives; each section below names
// its file. The records' members are in CatalogueRecords.cpp; the state of the nested
// calls is set only by the scoped owners in catalogue/NestedCalls.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "catalogue/Vektor.h"
#include "korvan/sdk/Records.h"

namespace IO {
class Location;
}
namespace mirelo::scripts {
class CTextBlock;
struct TemplateFind;
}

// One member component of a container subtype (Set: CatalogueRecords.cpp).
struct LibPartMainData {
    int32_t libIndex;     // 1-based library index
    char fileName[32];    // with extension, at most 31 characters
    char shortName[32];   // fileName without its last four characters

    // Fills all three fields; a longer name keeps its first 31 characters.
    LibPartMainData& Set(int32_t index, const char* name);
};

// A file name collected by the full refresh, for its duplicate check.
struct SFileName {
    char name[32];
};

// One catalogue entry: a container subtype and the collection macro it names (its
// members: CatalogueRecords.cpp).
class SCollMacroId {
public:
    SCollMacroId();
    ~SCollMacroId();
    SCollMacroId(const SCollMacroId&) = delete;
    SCollMacroId& operator=(const SCollMacroId& other);  // deep copy, members included

    bool valid;              // usable; readers skip entries where it is clear
    bool membersIncomplete;  // the last collection missed members: the macro is left alone
    char collName[32];       // coll_name: the collection macro's file name
    char typeName[32];       // the container subtype's name, shown in the type dialog
    char collGuid[128];      // coll_guid: the collection macro's unique ID
    char subtypeUnID[128];   // the container subtype's own unique ID
    int32_t subtypeIndex;    // the container subtype's library index
    int32_t collIndex;       // the collection macro's library index, as the host found it
    TypVektor<LibPartMainData, StdAllokator> members;
};

// Hashes texts of every string type alike, so a look-up by a record's text needs no copy.
struct STextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

// ContainerScan.cpp: library index of the next part from `start` on whose parent is
// `parentUnID`, or 0. `failed` (when given) tells a 0 of a host that could not count its
// parts from the end of the subtypes.
int32_t FindNextSubtype(const char* parentUnID, int32_t start, bool* failed = nullptr);

// A caller's work, run through a reference to it: nothing is copied or allocated.
class CWorkRef {
public:
    template <class Work>
    CWorkRef(Work&& work) noexcept
        : work_(&work), run_([](void* w) { (*static_cast<std::remove_reference_t<Work>*>(w))(); })
    {
    }
    void operator()() const { run_(work_); }

private:
    void* work_;
    void (*run_)(void*);
};

class CCollMacroManager {
public:
    // ---- CollMacroManager.cpp ----
    CCollMacroManager();
    ~CCollMacroManager();
    CCollMacroManager(const CCollMacroManager&) = delete;
    CCollMacroManager& operator=(const CCollMacroManager&) = delete;

    // ---- the catalogue: CollMacroManager.cpp, ContainerScan.cpp (ScanContainers) ----
    int16_t ScanContainers();
    int32_t GetContainerCount() const { return containerCount; }
    bool GetTypeName(uint32_t index, char* buffer) const;  // buffer: 32 bytes
    bool TakeLibraryModified();
    // Whether `unID` is the identity of a collection macro the last scan found: one an
    // entry names, or one that more than one file carries (its type was passed over).
    // A save must not replace any file that carries it.
    bool IsCollMacroIdentity(const char* unID) const;

    // ---- the library refresh: LibraryRefresh.cpp ----
    bool Refresh(int32_t libIndex);  // 0: the whole library
    // Collects the members of the entries naming the collection macro of entry `index`
    // again when the last collection missed some; false when it still cannot.
    bool CompleteMembersOfMacro(int32_t index);

    // ---- the nested calls: set by catalogue/NestedCalls.h; WithEntriesHeld: LibraryRefresh.cpp ----
    // Work of the add-on's own that uses catalogue entries across host calls (which can
    // notify) holds them with a CCatalogueEntriesInUse. A refresh that arrives meanwhile
    // is nested: it keeps the flag the outer work reports, and a whole-library refresh
    // waits until the last hold has ended.
    bool EntriesHeld() const { return entriesInUse_ > 0; }
    bool RebuildPending() const { return rebuildPending_; }
    // Runs `work` holding the entries, then the whole-library refresh that arrived
    // meanwhile, once, unless an outer caller still holds them.
    void WithEntriesHeld(CWorkRef work);
    // While the host's 'SAVE' runs (CSaveInProgress) the refreshes it asks for are
    // turned away; while the add-on writes parts (CWritingSections) a refresh starts no
    // second pass of updates.
    bool SaveInProgress() const { return saveInProgress_; }
    bool WritingSections() const { return writingSections_; }

    // ---- script texts: scripts/ScriptTexts.cpp ----
    void BuildHeaderComment(char* header, const char* name);  // header: 160 bytes, zeroed
    char* BuildEndPtText();
    char* BuildValueList(const TypVektor<LibPartMainData, StdAllokator>& members);
    char* BuildMacroCallBlock(char* callTemplate, const TypVektor<LibPartMainData, StdAllokator>& members);
    void ReplaceQuotedStrings(char* text, int32_t textSize, const char* name);  // text: in an area of textSize bytes
    // markerBlock: the whole block, or none; callTemplate: 1024 bytes, zeroed. Only the
    // author's text is read: never the header comment and calls the add-on wrote after
    // it. False when memory is short for the block. `found` (when given) receives what
    // was found, and the line of the section, from 1, on which the block starts, and of
    // what a rewrite drops unread: a second block, text after a zero byte.
    bool ExtractMacroCall(mirelo::scripts::CTextBlock& markerBlock, char* callTemplate, QBHandle section,
                          mirelo::scripts::TemplateFind* found = nullptr);
    // True when the call template's double quotes do not pair up: every member's call
    // then repeats the template unreplaced.
    static bool QuotesUnpaired(const char* callTemplate);
    bool SectionLacksText(const char* text, QBHandle section);

    // ---- the collection macro update: scripts/CollMacroUpdate.cpp ----
    enum UpdateResult : int { kWritten = 0, kUnchanged = 1, kFailed = 2, kCannotOverwrite = 3 };
    int UpdateCollMacro(int32_t index);
    bool UpdateEmptyCollMacro(int32_t index);
    void UpdateAllCollMacros();

    // ---- the save command: command/SaveComponent.cpp, command/SaveSelection.cpp ----
    void SaveComponent(IO::Location location, int32_t index);
    // kNotStored: the host's save of the selection wrote no file (a write it refuses,
    // a file it cannot write), which is told as a macro that cannot be overwritten is.
    enum SaveResult : int { kSaved, kNotStored, kSaveFailed };
    SaveResult SaveSelectionAsComponent(IO::Location* location, int32_t index, char* nameBuffer);

    TClassVektor<SCollMacroId, StdAllokator> collMacros;
    int32_t containerCount;
    bool libraryModified;

private:
    friend class CCatalogueEntriesInUse;
    friend class CSaveInProgress;
    friend class CWritingSections;

    // ---- the library refresh: LibraryRefresh.cpp ----
    void RunDeferredRebuild();
    void RefreshAll();
    void CollectAllMembers();  // every entry's member list anew
    void RefreshPart(int32_t libIndex);
    int32_t EntryOfParent(const char* parentUnID);  // through parentEntries

    // The host's 'COMP' answers for the parent unique IDs of changed parts: by parent,
    // the first entry whose container subtype it names, -1 for none. Every write of
    // the add-on's own notifies, so without them each write would compare its part's
    // parent with every entry again. Valid until the next scan.
    std::unordered_map<std::string, int32_t, STextHash, std::equal_to<>> parentEntries;

    // The coll_guid values of the container subtypes the last scan passed over because
    // more than one file carries that identity.
    std::vector<std::string> twinnedMacros;

    // ---- the save command: command/SaveComponent.cpp ----
    void SaveAndReport(IO::Location& location, int32_t index);  // SaveComponent's work

    // ---- the nested calls ----
    int32_t entriesInUse_ = 0;     // the holds now taken
    bool rebuildPending_ = false;  // a whole-library refresh waits for the last hold
    bool saveInProgress_ = false;
    bool writingSections_ = false;
};
