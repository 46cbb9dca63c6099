// One part of the loaded library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "kvhost/part/LibPartFile.h"
#include "kvhost/system/FileStamp.h"

namespace kvhost {

struct LibraryPart {
    enum class Origin {
        File,      // a .qbm file on disk: from a library folder, or written by the host
        Embedded,  // a file that a loaded add-on embeds; it has no location
        BuiltIn,   // one of the host's own parts; no location
    };

    int32_t index = 0;             // 1-based library index
    Origin origin = Origin::File;
    std::string fileName;          // Windows-1252, with its extension
    std::string path;              // UTF-8, absolute and lexically normal; empty: no file
    uint16_t embeddedNumber = 0;   // Embedded: the add-on's FILE resource number
    LibPartFile file;              // the content as read or written
    // The file as it was when `file` was read from it or written to it: a write finds
    // out by it that the file has changed since. None: not known.
    std::optional<FileStamp> stamp;

    bool HasFile() const { return !path.empty(); }
    const UnID& Identity() const { return file.unID; }
    std::optional<UnID> Parent() const { return file.ParentUnID(); }
    // The part's name: its file name without the extension.
    std::string Name() const;
    // What identifies the part across a reload: its path, or its origin and number.
    std::string Key() const;
    // Takes in the part file at `path` (origin File): its content, and its stamp taken
    // before the read, so that a change while it reads shows as a change. False, with
    // the fault, as ReadLibPartFile gives it.
    bool ReadFile(const std::string& path, std::string* error, bool* unread = nullptr);
};

// The form of `path` under which the library knows a file: absolute, lexically normal.
std::string NormalPartPath(const std::string& path);

} // namespace kvhost
