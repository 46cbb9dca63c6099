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

// Marks the host's 'SAVE' of the selection for the life of the object (see
// SaveInProgress): the refreshes its notifications ask for are turned away.
class CSaveInProgress {
public:
    explicit CSaveInProgress(CCollMacroManager& manager) : manager_(manager), outer_(manager.saveInProgress_)
    {
        manager_.saveInProgress_ = true;
    }
    ~CSaveInProgress() { manager_.saveInProgress_ = outer_; }
    CSaveInProgress(const CSaveInProgress&) = delete;
    CSaveInProgress& operator=(const CSaveInProgress&) = delete;

private:
    CCollMacroManager& manager_;
    const bool outer_;
};

// Marks the add-on's own writing of parts for the life of the object (see
// WritingSections): a refresh it brings about starts no second pass of updates.
class CWritingSections {
public:
    explicit CWritingSections(CCollMacroManager& manager) : manager_(manager), outer_(manager.writingSections_)
    {
        manager_.writingSections_ = true;
    }
    ~CWritingSections() { manager_.writingSections_ = outer_; }
    CWritingSections(const CWritingSections&) = delete;
    CWritingSections& operator=(const CWritingSections&) = delete;

private:
    CCollMacroManager& manager_;
    const bool outer_;
};
