// Links as the folder scan meets them, and where a link to a folder leads (one file per
// target in src/system/: FolderLink_posix.cpp, FolderLink_win32.cpp). On Windows a folder link is a
// symbolic link or a junction, neither of which std::filesystem tells from a folder there.
#pragma once

#include <filesystem>

namespace kvhost {

enum class LinkTo {
    Nothing,   // no link
    Folder,    // a link to a folder
    File,      // a link to a file
    NotThere,  // a link whose target is not there
};

// What the entry at `path` is as a link, without following links below it.
LinkTo LinkAt(const std::filesystem::path& path);
// The same, where the caller has the entry's own status (no link followed) at hand.
LinkTo LinkAt(const std::filesystem::path& path, const std::filesystem::file_status& own);

// The real location of what `path` leads to, every link on the way followed; empty
// when it is not there.
std::filesystem::path RealPathOf(const std::filesystem::path& path);

} // namespace kvhost
