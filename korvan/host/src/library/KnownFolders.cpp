/*
 * Keeps each folder beside the identity it had when added, and answers by a linear search
 * comparing identities, so the earliest added match wins.
 */
#include "library/KnownFolders.h"

#include "kvplatform/IO.h"

namespace kvhost {

KnownFolders::KnownFolders(const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders)
        AddUnlessKnown(folder);
}

std::string KnownFolders::SameFolderAs(const std::string& folder) const
{
    lock::FolderId id;
    const Known* same = lock::IdentityOf(IO::PathFromUtf8(folder), &id) ? Find(id) : nullptr;
    return same ? same->given : std::string();
}

std::string KnownFolders::AddUnlessKnown(const std::string& folder)
{
    lock::FolderId id;
    // Nothing is stored on this path, so a later call with the same folder asks for its identity
    // again.
    if (!lock::IdentityOf(IO::PathFromUtf8(folder), &id))
        return std::string();
    if (const Known* same = Find(id))
        return same->given;
    known_.push_back(Known{folder, id});
    return std::string();
}

const KnownFolders::Known* KnownFolders::Find(const lock::FolderId& id) const
{
    for (const Known& known : known_)
        if (known.id == id)
            return &known;
    return nullptr;
}

} // namespace kvhost
