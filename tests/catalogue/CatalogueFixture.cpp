/*
 * Puts the add-on's catalogue on top of a host that runs inside the test program, and turns the
 * catalogue and the host's journal into plain values that a matcher can compare. Load fills the
 * host first, then points the module state at it, then wraps one host call with a counter, and
 * clears the journal last so that a test sees only its own effects. The counter and the wrapped
 * entry are file-wide, because a host call is a bare function pointer without a context.
 */
#include "CatalogueFixture.h"

#include "TemplatePart.h"
#include "catalogue/NotificationHandler.h"
#include "frame/AddOnState.h"
#include "korvan/sdk/FourCC.h"
#include "kvplatform/Debug.h"
#include "resources/ResourceModule.h"
#include "AddOnResources.h"

namespace cattest {
namespace {

kvsdk::RequestFn gHostLibPartRequest = nullptr;
int32_t gTemplateRequests = 0;

// Stands in slot 73 to count the template requests, then hands every request on.
int32_t CountingLibPartRequest(int32_t token, uint32_t opCode, intptr_t arg1, intptr_t arg2)
{
    if (opCode == kvsdk::kOpGetLibPartUnID)
        ++gTemplateRequests;
    // Goes through the saved pointer: the slot now holds this function, and calling through it
    // would never return.
    return gHostLibPartRequest(token, opCode, arg1, arg2);
}

} // namespace

kvtest::PartSpec Macro(const std::string& path)
{
    return kvtest::PartSpec(path).Length("A", 1.0).Length("B", 1.0).Text("qb_ptype", "");
}

kvtest::PartSpec Container(const std::string& path, const std::string& collGuid,
                           const std::string& collName)
{
    return kvtest::PartSpec(path).Parent(kvtest::TemplateUnID()).TemplateParams(collGuid, collName);
}

kvtest::PartSpec Component(const std::string& path, const kvtest::PartSpec& container)
{
    // The ancestors run from the direct parent up to the template. The two container parameters
    // are present but empty, so a component names no macro.
    return kvtest::PartSpec(path)
        .Parent(container.Id(), {kvtest::TemplateUnID()})
        .TemplateParams("", "");
}

void CatalogueTest::SetUpTestSuite()
{
    ASSERT_TRUE(kvtest::RegisterAddOnResources());
}

void CatalogueTest::Load()
{
    // As in a session without --debug, which the host calls counted here assume.
    DBDropAll();
    kvtest::LoadLibraryFolder(host_, library_.Folder());
    kvtest::AddTemplate(host_);

    state_.emplace(host_);
    auto& slot = mirelo::gHostCalls.slots[kvsdk::kSlotLibPartRequest];
    // The original entry is saved before the slot is overwritten, and only after state_ has set up
    // the call table for this host.
    gHostLibPartRequest = reinterpret_cast<kvsdk::RequestFn>(slot);
    slot = reinterpret_cast<kvsdk::HostEntry>(&CountingLibPartRequest);
    gTemplateRequests = 0;

    manager_ = new CCollMacroManager();
    state_->SetManager(manager_);
    host_.SetNotificationHandler(&mirelo::NotificationHandler);
    host_.Journal().Clear();
}

void CatalogueTest::TearDown()
{
    // A test's sink may write into a local string that is gone by now. When Load never ran, the
    // remaining steps have nothing to release.
    DBSetSink(nullptr, nullptr);
    state_.reset();
    delete manager_;
    manager_ = nullptr;
}

int32_t CatalogueTest::IndexOf(const std::string& fileName) const
{
    return host_.Library().FindByFileName(fileName);
}

void CatalogueTest::Notify(int32_t param)
{
    EXPECT_EQ(mirelo::NotificationHandler(kvsdk::kLibraryNotification, param), 0);
}

int16_t CatalogueTest::Scan()
{
    // Only the scan runs here, without the member collection of a refresh, so the entries come out
    // with empty member lists.
    mirelo::CActiveAddOnResources active;
    return manager_->ScanContainers();
}

std::vector<std::string> CatalogueTest::Catalogue() const
{
    std::vector<std::string> entries;
    for (const SCollMacroId& entry : manager_->collMacros) {
        std::string text = std::string(entry.typeName) + ":";
        for (const LibPartMainData& member : entry.members)
            text += std::string(" ") + member.fileName;
        entries.push_back(text);
    }
    return entries;
}

std::vector<int32_t> CatalogueTest::MemberIndices(uint32_t entry) const
{
    std::vector<int32_t> indices;
    for (const LibPartMainData& member : manager_->collMacros[entry].members)
        indices.push_back(member.libIndex);
    return indices;
}

// One index for each write, not for each part: a macro whose four scripts are rewritten appears
// four times.
std::vector<int32_t> CatalogueTest::Written() const
{
    std::vector<int32_t> indices;
    for (const kvhost::PartWritten& write : host_.Journal().writes)
        indices.push_back(write.index);
    return indices;
}

int32_t CatalogueTest::TemplateRequests()
{
    return gTemplateRequests;
}

} // namespace cattest
