// Folder permissions that hold for root too, for tests of closed folders (Linux: the
// capabilities that pass over them are out of effect; Windows has no such rights to
// set aside, and a test there skips on CanCloseFoldersToReading first).
#pragma once

#include <memory>

namespace kvtest {

// Folder permissions hold for this thread while it lives, also for root.
class FolderRightsHold {
public:
    FolderRightsHold();
    ~FolderRightsHold();
    FolderRightsHold(const FolderRightsHold&) = delete;
    FolderRightsHold& operator=(const FolderRightsHold&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

} // namespace kvtest
