#include "catalogue/CollMacroManager.h"

CCollMacroManager::CCollMacroManager()
    : collMacros(0, 1), containerCount(0), writingSections(false), saveInProgress(false),
      libraryModified(false), entriesInUse(0), rebuildPending(false)
{
}

CCollMacroManager::~CCollMacroManager() = default;
