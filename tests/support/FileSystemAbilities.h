// What the file system under the tests can do, asked at run time, so that a test that
// needs it is skipped, with the reason, where it cannot be done (Windows under Wine:
// no links, no folders closed to new files or to reading, no quotes, "<" or control
// characters in file names, letter case folded). Whether the process can be copied
// (fork) is asked in ChildProcess.h.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "FolderRightsHold.h"
#include "kvplatform/IO.h"

namespace kvtest {

// Whether links can be made in `folder` (UTF-8).
inline bool CanMakeLinks(const std::string& folder)
{
    const std::filesystem::path link = IO::PathFromUtf8(folder) / ".kvtest-link-probe";
    std::error_code ec;
    std::filesystem::create_directory_symlink(IO::PathFromUtf8(folder), link, ec);
    if (ec)
        return false;
    std::filesystem::remove(link, ec);
    return true;
}

// Makes the folder `name` in `folder` with the permission bits `mode`, asks `closed`
// whether that closed it, and removes it again; false where it cannot be made so.
template <typename Closed>
bool ClosesAFolder(const std::string& folder, const char* name, unsigned mode, Closed closed)
{
    const std::string probe = folder + "/" + name;
    std::error_code ec;
    std::filesystem::create_directory(IO::PathFromUtf8(probe), ec);
    if (ec || chmod(probe.c_str(), mode) != 0)
        return false;
    const bool isClosed = closed(probe);
    chmod(probe.c_str(), 0755);
    std::filesystem::remove(IO::PathFromUtf8(probe), ec);
    return isClosed;
}

// Whether taking the write bits from a folder closes it to new files here.
inline bool CanCloseFolders(const std::string& folder)
{
    return ClosesAFolder(folder, ".kvtest-closed-probe", 0555, [](const std::string& probe) {
        return !IO::IsFolderWriteable(IO::Location::FromPath(probe));
    });
}

// Whether taking every permission bit from a folder closes it to reading here, also
// for root while a FolderRightsHold lives (a suite that asks links FolderRightsHold's
// files of support/).
inline bool CanCloseFoldersToReading(const std::string& folder)
{
    return ClosesAFolder(folder, ".kvtest-unreadable-probe", 0, [](const std::string& probe) {
        FolderRightsHold rights;
        std::error_code ec;
        std::filesystem::directory_iterator listing(IO::PathFromUtf8(probe), ec);
        return static_cast<bool>(ec);
    });
}

// Whether a file called `name` can be made in `folder`.
inline bool CanNameAFile(const std::string& folder, const std::string& name)
{
    const std::filesystem::path file = IO::PathFromUtf8(folder) / IO::PathFromUtf8(name);
    const bool made = static_cast<bool>(std::ofstream(file));
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return made;
}

// Whether names that differ only in letter case name one file in `folder`.
inline bool FoldsLetterCase(const std::string& folder)
{
    const std::filesystem::path lower = IO::PathFromUtf8(folder) / ".kvtest-case-probe";
    std::ofstream(lower).put('x');
    std::error_code ec;
    const bool folds = std::filesystem::exists(IO::PathFromUtf8(folder) / ".KVTEST-CASE-PROBE", ec);
    std::filesystem::remove(lower, ec);
    return folds;
}

} // namespace kvtest
