// The add-on run in-process against the host stand-in, on a private copy of a library
// folder: the module's own entry points are called as the host calls them (the host
// call table, StartAddOn with the host's token, StopAddOn at the end), the scripted
// user answers, and every byte of the library can be read before and after.
//
//     robustness::LibraryCopy copy(pristineFolder);
//     robustness::AddOnRun run(copy.Folder(), planPath);
//     run.WholeLibraryNotification();
//     run.SaveCommand({"select Regal-Container", "click Auswählen", "name Mein Regal"});
//
// One run at a time: the add-on's module state is process-wide.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "catalogue/CollMacroManager.h"
#include "kvhost/services/Host.h"
#include "kvplatform/UiDriver.h"

namespace robustness {

// Every file below a folder, by path relative to it ("/" between folders).
using FolderBytes = std::map<std::string, std::vector<uint8_t>>;
FolderBytes ReadFolder(const std::string& folder);

// A fresh temporary folder holding a copy of `source`; removed with the object.
class LibraryCopy {
public:
    explicit LibraryCopy(const std::string& source);
    ~LibraryCopy();
    LibraryCopy(const LibraryCopy&) = delete;
    LibraryCopy& operator=(const LibraryCopy&) = delete;

    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
};

// The add-on's resources, registered once per process as the module does at load.
void RegisterAddOnResources();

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
    KV::ScriptedUiDriver ui_;
    kvsdk::NotificationHandlerProc addOnHandler_ = nullptr;
    std::vector<WrittenFile> written_;
};

} // namespace robustness
