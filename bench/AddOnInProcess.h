// The add-on's core, linked into this program, run against a host stand-in in the
// same process the way the host runs a loaded module, with the tests' harness
// (tests/support/InProcessAddOn.h), and what the benchmark counts of it. Without a
// module boundary the numbers show the add-on's own work.
//
//     kvhost::Host host;
//     kvtest::LoadLibraryFolder(host, folder);    // the library, then
//     kvtest::AddTemplate(host);                  // the template
//     mirelo::bench::AddOnInProcess addOn(host);  // SetImportedFuncAddrs, StartAddOn
//     host.NotifyWholeLibrary();                  // the add-on's whole-library refresh
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "InProcessAddOn.h"
#include "kvhost/services/Host.h"
#include "kvplatform/UiDriver.h"

namespace mirelo::bench {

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
    kvtest::StartedAddOn addOn_;
};

} // namespace mirelo::bench
