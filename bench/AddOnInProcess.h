// The add-on's core, linked into this program, run against a host stand-in in the
// same process the way the host runs a loaded module: the add-on's resources
// registered, the host call table handed over, the lifecycle entry points called.
// Without a module boundary the numbers show the add-on's own work.
//
//     kvhost::Host host;
//     mirelo::bench::LoadLibrary(host, folder);   // the library and the template
//     mirelo::bench::AddOnInProcess addOn(host);  // SetImportedFuncAddrs, StartAddOn
//     host.NotifyWholeLibrary();                  // the add-on's whole-library refresh
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kvhost/services/Host.h"
#include "kvplatform/UiDriver.h"

namespace mirelo::bench {

// Loads the library folder into `host`. Throws std::runtime_error when a file is refused.
void LoadLibrary(kvhost::Host& host, const std::string& folder);
// Adds the add-on's template, as the host does for a loaded add-on's embedded files.
void AddTemplate(kvhost::Host& host);

class AddOnInProcess {
public:
    // Starts the add-on against `host`; throws std::runtime_error when it does not start.
    explicit AddOnInProcess(kvhost::Host& host);
    ~AddOnInProcess();  // StopAddOn
    AddOnInProcess(const AddOnInProcess&) = delete;
    AddOnInProcess& operator=(const AddOnInProcess&) = delete;

    // The catalogue: its entries and their member counts.
    int32_t ContainerCount() const;
    int32_t MemberCount() const;  // over all entries
    int32_t MemberCount(const std::string& typeName) const;

    // The menu command with a scripted user who picks `typeName` in the type dialog,
    // names the component `fileName` and confirms the closing alert. Returns what the
    // user saw.
    std::vector<KV::UiEvent> SaveSelection(const std::string& typeName, const std::string& fileName);

private:
    kvhost::Host& host_;
};

} // namespace mirelo::bench
