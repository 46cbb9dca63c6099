// The scoped owners of the state that governs the host's nested calls into the add-on.
// Every write of a part notifies the add-on from inside the host call that writes it,
// so the catalogue must know what work of its own is under way: the hold on its
// entries, the host's 'SAVE' of a selection, the writing of sections. Each is set by
// one of these objects for its life and cleared on every way out of it; no other code
// sets them.
#pragma once

#include <cstdint>

#include "catalogue/CollMacroManager.h"

// Holds the catalogue's entries for the life of the object (see EntriesHeld).
class CCatalogueEntriesInUse {
public:
    explicit CCatalogueEntriesInUse(CCollMacroManager& manager) : manager_(manager)
    {
        ++manager_.entriesInUse_;
    }
    ~CCatalogueEntriesInUse() { --manager_.entriesInUse_; }
    CCatalogueEntriesInUse(const CCatalogueEntriesInUse&) = delete;
    CCatalogueEntriesInUse& operator=(const CCatalogueEntriesInUse&) = delete;

private:
    CCollMacroManager& manager_;
};

// Sets one of the manager's flags for the life of the object and then gives it back the
// value it had, so that a nested owner leaves an outer one's mark in place.
class CFlagMark {
protected:
    explicit CFlagMark(bool& flag) : flag_(flag), outer_(flag) { flag_ = true; }
    ~CFlagMark() { flag_ = outer_; }
    CFlagMark(const CFlagMark&) = delete;
    CFlagMark& operator=(const CFlagMark&) = delete;

private:
    bool& flag_;
    const bool outer_;
};

// Marks the host's 'SAVE' of the selection for the life of the object (see
// SaveInProgress): the refreshes its notifications ask for are turned away.
class CSaveInProgress : private CFlagMark {
public:
    explicit CSaveInProgress(CCollMacroManager& manager) : CFlagMark(manager.saveInProgress_) {}
};

// Marks the add-on's own writing of parts for the life of the object (see
// WritingSections): a refresh it brings about starts no second pass of updates.
class CWritingSections : private CFlagMark {
public:
    explicit CWritingSections(CCollMacroManager& manager) : CFlagMark(manager.writingSections_) {}
};
