// Opening an add-on module and driving its lifecycle.
//
// The loader checks the module file, opens it with the system's loader (dlopen,
// LoadLibraryW), takes the two exported functions, hands the add-on the host call
// table, and calls the lifecycle entry points through the record the add-on filled. It
// also serves the registration slots 10, 17, 31 and 250 and keeps what they received,
// and reads the files the add-on embeds (FLDR 128 and its FILE resources) from the
// add-on's resource module.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "korvan/sdk/HostCallTable.h"
#include "kvplatform/Resources.h"

namespace kvhost {

struct EmbeddedFile {
    std::string name;              // Windows-1252, as listed in FLDR 128
    uint16_t number = 0;           // its FILE resource number ('GLUI' asks by it)
    std::vector<uint8_t> bytes;    // the file, without the FILE resource's length word
};

// Reads the embedded file list (FLDR 128) of resource module `module` and the FILE
// resources it names. A module without a list has no files. False with a message that
// names what is wrong when the list or a file is malformed or a file is missing.
bool ReadEmbeddedFiles(RSModuleId module, std::vector<EmbeddedFile>* files, std::string* error);

class LoadedAddOn {
public:
    // Opens `path`. Null with a message "<path>: <fault>" when it is not a loadable
    // module (its file is checked before the system's loader sees it: a truncated or
    // damaged file is refused, not loaded), lacks an export or an entry point, reports
    // an interface version other than 0x000A0001, or registered no resource module
    // under its path (it would run without its texts).
    static std::unique_ptr<LoadedAddOn> Open(const std::string& path, std::string* error);
    ~LoadedAddOn();  // closes the module

    LoadedAddOn(const LoadedAddOn&) = delete;
    LoadedAddOn& operator=(const LoadedAddOn&) = delete;

    // Hands over `table`, with the registration slots 10, 17, 31 and 250 served by the
    // loader. Slots 10 and 17 serve the add-on the loader is calling; slots 31 and 250
    // the add-on started with the token they receive.
    int32_t SetImportedFuncAddrs(kvsdk::HostCallTable table);
    int32_t QueryAddOn(kvsdk::AddOnInfoRecord* info);
    int32_t RegisterMenus();
    int32_t StartAddOn(int32_t token);
    int32_t StopAddOn();

    const std::string& Path() const { return path_; }  // the real path it was opened by
    int32_t Token() const { return token_; }
    const kvsdk::ExportedEntryRecord& Entries() const { return entries_; }

    // What the registration slots received.
    const std::vector<kvsdk::MenuRegistration>& Menus() const { return menus_; }
    // The values slot 17 received, one per call.
    const std::vector<int32_t>& FinishedRegistrations() const { return finishedRegistrations_; }
    // The handlers stay recorded until StopAddOn.
    kvsdk::MenuHandlerProc MenuHandler() const { return menuHandler_; }
    int32_t MenuHandlerListId() const { return menuHandlerListId_; }
    kvsdk::NotificationHandlerProc NotificationHandler() const { return notificationHandler_; }
    int32_t NotificationMask() const { return notificationMask_; }

    // The add-on's resource module, registered by the add-on when it was loaded.
    RSModuleId ResourceModule() const { return resModule_; }
    // The files of FLDR 128; false with a message when the list or a file is malformed.
    bool EmbeddedFiles(std::vector<EmbeddedFile>* files, std::string* error) const;

private:
    LoadedAddOn() = default;
    friend struct RegistrationSlots;

    std::string path_;
    void* library_ = nullptr;
    kvsdk::ExportedEntryRecord entries_{};
    kvsdk::SetImportedFuncAddrsProc setImported_ = nullptr;
    int32_t token_ = 0;
    std::vector<kvsdk::MenuRegistration> menus_;
    std::vector<int32_t> finishedRegistrations_;
    kvsdk::MenuHandlerProc menuHandler_ = nullptr;
    int32_t menuHandlerListId_ = 0;
    kvsdk::NotificationHandlerProc notificationHandler_ = nullptr;
    int32_t notificationMask_ = 0;
    RSModuleId resModule_ = kRSNoModule;
};

} // namespace kvhost
