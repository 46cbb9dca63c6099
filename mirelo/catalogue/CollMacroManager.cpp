/*
 * Starts the catalogue empty with its flags clear, then answers for an entry's type name and hands
 * over the modified flag.
 */
#include "catalogue/CollMacroManager.h"

#include "frame/BoundedCopy.h"

CCollMacroManager::CCollMacroManager()
    : collMacros(0, 1), containerCount(0), writingSections(false), saveInProgress(false),
      libraryModified(false)
{
}

CCollMacroManager::~CCollMacroManager() = default;

bool CCollMacroManager::GetTypeName(uint32_t index, char* buffer) const
{
    if (buffer == nullptr || index >= collMacros.Count())
        return false;
    const SCollMacroId& entry = collMacros[index];
    if (!entry.valid || entry.typeName[0] == '\0')
        return false;
    mirelo::CopyText(buffer, sizeof entry.typeName, entry.typeName);
    return true;
}

// Reading clears the flag, so a second call returns false until a change sets it again.
bool CCollMacroManager::TakeLibraryModified()
{
    const bool modified = libraryModified;
    libraryModified = false;
    return modified;
}
