// The add-on run in-process on a private copy of a library folder, with the harness of
// InProcessAddOn.h, as the flows under faults need it: the plan the save command
// works on, and every part file as the host wrote it, caught at each write.
//
//     kvtest::TestLibrary copy(kvtest::CopyOf{pristineFolder});
//     robustness::AddOnRun run(copy.Folder(), planPath);
//     run.WholeLibraryNotification();
//     run.SaveCommand({"select Regal-Container", "click Auswählen", "name Mein Regal"});
//
// One run at a time: the add-on's module state is process-wide.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "InProcessAddOn.h"
#include "TestLibrary.h"

namespace robustness {

using kvtest::FolderBytes;

class AddOnRun {
public:
    // Loads the folder and the add-on's template into a new host, reads the plan
    // (none when empty) and starts the add-on.
    AddOnRun(const std::string& libraryFolder, const std::string& planPath);
    ~AddOnRun();  // stops the add-on
    AddOnRun(const AddOnRun&) = delete;
    AddOnRun& operator=(const AddOnRun&) = delete;

    // The host's whole-library notification, as the host sends it.
    void WholeLibraryNotification();
    // The add-on's menu command with these answers of the user.
    void SaveCommand(const std::vector<std::string>& answers);

    kvhost::Host& Host() { return host_; }
    CCollMacroManager& Manager();
    std::vector<KV::AlertView> Alerts() const;
    // Every file the host wrote, by relative path, with its bytes just after the write,
    // in the order written: what a reader could have found there at some moment.
    struct WrittenFile {
        std::string path;
        std::vector<uint8_t> bytes;
    };
    const std::vector<WrittenFile>& Written() const { return written_; }

private:
    static int32_t RecordingHandler(int32_t code, int32_t param);

    std::string folder_;
    kvhost::Host host_;
    std::optional<kvtest::StartedAddOn> addOn_;
    kvtest::ScriptedUser user_;
    kvsdk::NotificationHandlerProc addOnHandler_ = nullptr;
    std::vector<WrittenFile> written_;
};

} // namespace robustness
