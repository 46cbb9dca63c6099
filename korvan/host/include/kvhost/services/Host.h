// The host: the loaded library, the plan, and the services an add-on calls through
// its host call table. Also the in-process way to run add-on code against the host:
//
//     kvhost::Host host;
//     host.LoadLibraryFolders({folder});            // problems come back as messages
//     host.AddEmbeddedFile(templateFile, &error);   // what an add-on embeds
//     kvsdk::HostCallTable table = host.CallTable();
//     ... hand `table` and host.Token() to the add-on code ...
//     host.SetNotificationHandler(handler);         // or let the add-on install it (slot 250)
//     host.NotifyWholeLibrary();
//
// Each host has a token of its own; every service finds its host by the token the
// add-on passes first, so several hosts can live side by side in one test. The table
// serves every slot the add-on uses; when an add-on is loaded from a module file, the
// loader serves the registration slots (10, 17, 31, 250) itself and the session hands
// the installed handlers to the host.
//
// Every service that writes a library part sends the single-part notification with
// that part's index before it returns; start-up and every reload send the
// whole-library notification (the caller of NotifyWholeLibrary and ReloadLibrary).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "korvan/sdk/HostCallTable.h"
#include "kvhost/library/LoadedLibrary.h"
#include "kvhost/loader/AddOnLoader.h"
#include "kvhost/services/HostJournal.h"
#include "kvhost/services/PartTransaction.h"
#include "kvhost/services/Plan.h"
#include "kvhost/services/ServiceGate.h"

namespace kvhost {

class Host {
public:
    static constexpr uint16_t kVersion = 10;      // what 'APPL' reports
    static constexpr uint16_t kBuild = 1010;

    Host();   // the library holds the host's built-in parts
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    int32_t Token() const { return token_; }
    // The host a service call belongs to, or null for an unknown token.
    static Host* FromToken(int32_t token);

    // ---- the library ----
    LoadedLibrary& Library() { return library_; }
    const LoadedLibrary& Library() const { return library_; }
    // Loads folders recursively; returns the messages about the files that were
    // refused and the folders that could not be read. `notes`: the parts whose names
    // differ only in letter case from another's (LoadedLibrary::LoadFolders).
    std::vector<std::string> LoadLibraryFolders(const std::vector<std::string>& folders,
                                                std::vector<std::string>* notes = nullptr);
    // A file an add-on embeds: a library part without a location. Returns its index,
    // or 0 with a message when it is not a valid library part file.
    int32_t AddEmbeddedFile(const EmbeddedFile& file, std::string* error);
    // Reads the library folders again, then sends the whole-library notification.
    // Messages and notes as for LoadLibraryFolders.
    std::vector<std::string> ReloadLibrary(std::vector<std::string>* notes = nullptr);

    // ---- whether library parts may be written ----
    // Every write of a library part is refused, with `reason`, for the rest of the
    // host's life (a session that cannot hold its lock), and the loads remove nothing.
    void RefuseWrites(const std::string& reason)
    {
        writesRefused_ = reason;
        library_.SetRemovesLeftovers(false);
    }
    // Asked before each write while writes are allowed (a session: whether its lock is
    // still its own); a reason it gives refuses writes as RefuseWrites does. Null: none.
    void SetWriteCheck(std::function<std::string()> check) { writeCheck_ = std::move(check); }
    // Why no library part may be written now, empty when one may: the refusal above
    // (the write check asked first), or a library folder that the last load or reload
    // could not read, since a macro rewritten from such a library would lose the calls
    // of the parts it missed.
    std::string WriteRefusal();
    // The part of it that the library is to blame for, "the library was not read whole
    // ('<folder>' cannot be read)", or empty.
    std::string NotReadWhole() const;

    // A part whose file changed on disk since the session read it, as a write found:
    // read again from its file, under its index and with its notification, once the
    // add-on's notification or menu command under way has returned (its work goes from
    // what it read, so every write of it meanwhile is refused); at once when none is.
    // A file that cannot be read then stays as read before, its writes refused.
    void ReadAgainLater(const std::string& libraryPath);

    // ---- a dry run ----
    // From now on every write of a library part is kept in memory (services/PartWriting):
    // the library takes it in as written and notifies, the file on disk stays as it is,
    // and the loads remove no leftover. A reload reads the files again and keeps what
    // was written over them.
    void KeepWritesInMemory()
    {
        keepsWrites_ = true;
        library_.SetRemovesLeftovers(false);
    }
    bool KeepsWritesInMemory() const { return keepsWrites_; }
    struct KeptWrite {
        std::optional<LibPartFile> before;  // the part as the session read it; none: a new file
        LibraryPart part;                   // as last written
    };
    // By the part's path.
    const std::map<std::string, KeptWrite>& KeptWrites() const { return kept_; }
    // Keeps `part` as written over `before` (null: there was no part at its place).
    void Keep(const LibraryPart& part, const LibraryPart* before);

    // ---- the plan and its selection ----
    Plan& GetPlan() { return plan_; }

    // ---- the add-on side ----
    kvsdk::HostCallTable CallTable() const;
    void SetNotificationHandler(kvsdk::NotificationHandlerProc handler,
                                int32_t mask = kvsdk::kLibraryNotification);
    kvsdk::NotificationHandlerProc NotificationHandler() const { return notificationHandler_; }
    void SetMenuHandler(int32_t menuListId, kvsdk::MenuHandlerProc handler);
    kvsdk::MenuHandlerProc MenuHandler() const { return menuHandler_; }
    int32_t MenuHandlerListId() const { return menuListId_; }
    // Calls the menu handler with `params`, as the user's choice of the command does.
    // A 'SAVE' over an existing part that the command did not follow with a write at
    // its place is taken back when it returns (PartTransaction).
    int32_t RunMenuCommand(kvsdk::MenuParams* params);

    void NotifyWholeLibrary() { Notify(0); }
    void NotifyPart(int32_t index) { Notify(index); }
    // Sent by every service that wrote the part at `index`, before it returns.
    void NotifyPartWritten(int32_t index);

    // Test switch: every write also sends a whole-library notification from inside
    // the service, after the single-part one.
    void SetWholeLibraryNotificationInWrites(bool on) { wholeLibraryInWrites_ = on; }

    // ---- what the services keep ----
    ServiceGate& Services() { return gate_; }
    HostJournal& Journal() { return journal_; }
    const HostJournal& Journal() const { return journal_; }
    PartTransaction& Transaction() { return transaction_; }

private:
    void Notify(int32_t param);
    // Once no add-on work is under way: reads the parts of ReadAgainLater again.
    void ReadChangedPartsAgain();

    int32_t token_;
    LoadedLibrary library_;
    Plan plan_;
    kvsdk::NotificationHandlerProc notificationHandler_ = nullptr;
    int32_t notificationMask_ = 0;
    kvsdk::MenuHandlerProc menuHandler_ = nullptr;
    int32_t menuListId_ = 0;
    bool wholeLibraryInWrites_ = false;
    std::string writesRefused_;
    std::function<std::string()> writeCheck_;
    int addOnCalls_ = 0;                  // notifications and menu commands under way
    std::vector<std::string> readAgain_;  // ReadAgainLater's paths
    bool keepsWrites_ = false;
    std::map<std::string, KeptWrite> kept_;
    ServiceGate gate_;
    HostJournal journal_;
    PartTransaction transaction_;
};

} // namespace kvhost
