/*
 * Fills member records and deep-copies catalogue entries, keeping each text within its fixed-size
 * field through a bounded copy.
 */
#include <cstring>

#include "catalogue/CollMacroManager.h"
#include "frame/BoundedCopy.h"

using mirelo::CopyText;

// ---- LibPartMainData ----------------------------------------------------------------

LibPartMainData& LibPartMainData::Set(int32_t index, const char* name)
{
    constexpr size_t kExtensionLen = 4;  // ".qbm"
    libIndex = index;
    std::memset(fileName, 0, sizeof fileName);
    std::memset(shortName, 0, sizeof shortName);
    // A null name leaves both texts empty, with only the index set.
    if (name == nullptr)
        return *this;
    const size_t length = size_t(CopyText(fileName, name));
    std::memcpy(shortName, fileName, length);
    // For "Shelf.qbm" the length is 9 and bytes 5 to 8 are cleared, leaving "Shelf"; any last four
    // characters go, while a shorter name stays whole.
    if (length >= kExtensionLen)
        std::memset(shortName + length - kExtensionLen, 0, kExtensionLen);
    return *this;
}

// ---- SCollMacroId -------------------------------------------------------------------

// The texts start empty, so an entry is never read with stray bytes in them.
SCollMacroId::SCollMacroId()
    : valid(false), membersIncomplete(false), collName(), typeName(), collGuid(), subtypeUnID(),
      subtypeIndex(0), collIndex(0), members(10, 10)
{
}

SCollMacroId::~SCollMacroId()
{
    members.Clear();
}

// Copies field by field, so a field added to the class must be added here too, or copies lose it.
SCollMacroId& SCollMacroId::operator=(const SCollMacroId& other)
{
    if (this == &other)
        return *this;
    CopyText(collName, other.collName);
    CopyText(typeName, other.typeName);
    CopyText(collGuid, other.collGuid);
    CopyText(subtypeUnID, other.subtypeUnID);
    subtypeIndex = other.subtypeIndex;
    collIndex = other.collIndex;
    valid = other.valid;
    membersIncomplete = other.membersIncomplete;
    members = other.members;
    return *this;
}
