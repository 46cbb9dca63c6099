// The library folders as the file system knows them, each asked once for many
// questions of whether a folder is one of them.
#pragma once

#include <string>
#include <vector>

#include "kvhost/system/FolderIdentity.h"

namespace kvhost {

// Folders are told apart by what they are (device and file number, on Windows volume
// and file id), not by their paths, which a bind mount or a letter case that the file
// system folds hides; by the identity the session lock gives a folder, so that the two
// never disagree.
class KnownFolders {
public:
    KnownFolders() = default;
    explicit KnownFolders(const std::vector<std::string>& folders);

    // The first folder known that is the folder `folder`, as it was given; empty when
    // there is none, or when what `folder` is cannot be asked.
    std::string SameFolderAs(const std::string& folder) const;
    // SameFolderAs(folder), and when that is empty `folder` is known from now on. A
    // folder whose identity cannot be asked is the same as no other.
    std::string AddUnlessKnown(const std::string& folder);

private:
    struct Known {
        std::string given;
        lock::FolderId id;
    };
    const Known* Find(const lock::FolderId& id) const;

    std::vector<Known> known_;  // in the order added, those whose identity was told
};

} // namespace kvhost
