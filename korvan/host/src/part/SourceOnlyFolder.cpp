// Telling a folder of part sources from a library folder.

#include "kvhost/part/PartSourceFolder.h"
#include "kvhost/system/Folders.h"
#include "kvplatform/IO.h"

namespace kvhost {

bool HoldsPartSourcesOnly(const std::string& folder)
{
    bool sources = false;
    // A library's first part file ends the look, so a real library costs next to nothing.
    bool library = false;
    WalkFolderTree(IO::PathFromUtf8(folder), [&](const FolderEntry& entry) {
        if (entry.target != EntryKind::File)
            return true;
        const Path extension = entry.path.extension();
        library = extension == ".qbm";
        sources = sources || extension == kPartSourceExtension;
        return !library;
    });
    return sources && !library;
}

} // namespace kvhost
