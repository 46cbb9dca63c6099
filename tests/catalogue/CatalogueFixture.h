// Runs the catalogue against the host stand-in in-process, with the harness of
// InProcessAddOn.h: a library folder built in the test, the add-on's template as the
// embedded part, and the add-on's module state pointing at that host, with a manager
// of the test's own and a count of the template requests.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "InProcessAddOn.h"
#include "PartSpec.h"
#include "TestLibrary.h"
#include "catalogue/CollMacroManager.h"
#include "kvhost/services/Host.h"

namespace cattest {

// A collection macro: a plain part with empty scripts.
kvtest::PartSpec Macro(const std::string& path);
// A container subtype: a direct subtype of the template with its six parameters.
kvtest::PartSpec Container(const std::string& path, const std::string& collGuid,
                           const std::string& collName);
// A component: a direct subtype of `container`.
kvtest::PartSpec Component(const std::string& path, const kvtest::PartSpec& container);

class CatalogueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();  // registers the add-on's resources once
    void TearDown() override;

    // Loads the library folder and the template into the host and points the add-on's
    // module state at it, with a fresh manager. Debug output is dropped from then on.
    void Load();

    CCollMacroManager& Manager() { return *manager_; }
    int32_t IndexOf(const std::string& fileName) const;
    // The host's notification, as the host delivers it.
    void Notify(int32_t param);
    // A scan with the add-on's resources active, as inside a notification.
    int16_t Scan();

    // The catalogue as "type name: member file names".
    std::vector<std::string> Catalogue() const;
    std::vector<int32_t> MemberIndices(uint32_t entry) const;
    // The library indices written since the journal was last cleared.
    std::vector<int32_t> Written() const;

    // 'GLUI' requests since Load: one per scan of the library.
    static int32_t TemplateRequests();

    kvtest::TestLibrary library_;
    kvhost::Host host_;

private:
    CCollMacroManager* manager_ = nullptr;
    std::optional<kvtest::AddOnState> state_;
};

} // namespace cattest
