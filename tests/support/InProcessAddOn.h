// The add-on's core, linked into a test program, run in-process against the host
// stand-in the way the host runs the loaded module. Each piece is undone when it goes:
//
//     kvtest::TestLibrary library;                        // a private library folder
//     kvhost::Host host;
//     kvtest::LoadLibraryFolder(host, library.Folder());  // its part files, then
//     kvtest::AddTemplate(host);                          // the add-on's embedded template
//     kvtest::StartedAddOn addOn(host);                   // the exports, StartAddOn ... StopAddOn
//     kvtest::ScriptedUser user({"select Regal-Typ", "click Auswählen", "name Mein Regal"});
//     kvtest::RunMenuCommand(host);                       // the add-on's menu command
//     user.Alerts();                                      // what the user was told
//
// A test that drives the add-on's objects itself, without its entry points, points the
// module state at a host (or at a table of its own) instead:
//
//     kvtest::AddOnState state(host);
//     state.SetManager(&manager);
//
// One add-on at a time: its module state is process-wide. Needs mirelo_test_support.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "catalogue/CollMacroManager.h"
#include "korvan/sdk/HostCallTable.h"
#include "kvhost/services/Host.h"
#include "kvplatform/UiDriver.h"

namespace kvtest {

// Loads the library folder into `host`; throws std::runtime_error naming the first
// file the host refused.
void LoadLibraryFolder(kvhost::Host& host, const std::string& folder);
// Adds the add-on's template, as the host does with a loaded add-on's embedded files;
// throws std::runtime_error when the host refuses it.
void AddTemplate(kvhost::Host& host);

// The add-on's module state (the host call table, the token, the manager) as a started
// add-on has it, without its entry points; what was there before comes back with the
// object's end.
class AddOnState {
public:
    AddOnState();
    explicit AddOnState(kvhost::Host& host);
    ~AddOnState();
    AddOnState(const AddOnState&) = delete;
    AddOnState& operator=(const AddOnState&) = delete;

    void PointAt(kvhost::Host& host);
    void PointAt(const kvsdk::HostCallTable& calls, int32_t token);
    void SetManager(CCollMacroManager* manager);

private:
    kvsdk::HostCallTable savedCalls_;
    int32_t savedToken_;
    CCollMacroManager* savedManager_;
};

// The add-on started as the host starts the loaded module: its resources registered,
// the host call table handed to SetImportedFuncAddrs, StartAddOn with the host's token;
// StopAddOn, and the host's handlers cleared, when it goes. Throws std::runtime_error
// when the add-on does not start or installs no handlers.
class StartedAddOn {
public:
    explicit StartedAddOn(kvhost::Host& host);
    ~StartedAddOn();
    StartedAddOn(const StartedAddOn&) = delete;
    StartedAddOn& operator=(const StartedAddOn&) = delete;

    CCollMacroManager& Manager() const;

private:
    kvhost::Host& host_;
};

// A scripted user who answers every question for the life of the object; the user
// that answered before comes back with its end.
class ScriptedUser : public KV::ScriptedUiDriver {
public:
    explicit ScriptedUser(std::deque<std::string> answers = {});
    ~ScriptedUser() override;
    ScriptedUser(const ScriptedUser&) = delete;
    ScriptedUser& operator=(const ScriptedUser&) = delete;

    void AddAnswers(const std::vector<std::string>& answers);
    // The alerts shown, in order.
    std::vector<KV::AlertView> Alerts() const;

private:
    KV::UiDriver* previous_;
};

// The add-on's menu command, run by the host as a user's menu choice runs it.
int32_t RunMenuCommand(kvhost::Host& host);

} // namespace kvtest
