/*
 * Answers queries on the catalogue that ScanContainers fills; until a scan has run, no type name
 * or macro identity is found.
 */
#include "catalogue/CollMacroManager.h"

#include "frame/BoundedCopy.h"
#include "kvplatform/Texts.h"

namespace {

// As the host reads a unique ID: in either letter case.
bool SameUnIDText(const char* a, const char* b)
{
    // An empty `a` matches nothing, so two missing IDs do not count as one identity.
    return a[0] != '\0' && CHCompareASCII(a, b, kCHIgnoreCase) == 0;
}

} // namespace

CCollMacroManager::CCollMacroManager()
    : collMacros(0, 1), containerCount(0), libraryModified(false)
{
}

CCollMacroManager::~CCollMacroManager() = default;

// False leaves `buffer` untouched and need not mean the end of the catalogue: an entry with
// `valid` clear gives it too.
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

// Reading clears the flag, so a second call gives false until it is set again.
bool CCollMacroManager::TakeLibraryModified()
{
    const bool modified = libraryModified;
    libraryModified = false;
    return modified;
}

bool CCollMacroManager::IsCollMacroIdentity(const char* unID) const
{
    // `valid` is not asked here: an unusable entry's macro is protected too.
    for (const SCollMacroId& entry : collMacros)
        if (SameUnIDText(entry.collGuid, unID))
            return true;
    // These container subtypes were passed over and have no entry for the first loop to find.
    for (const std::string& twinned : twinnedMacros)
        if (SameUnIDText(twinned.c_str(), unID))
            return true;
    return false;
}
