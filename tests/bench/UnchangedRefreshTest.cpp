// The add-on on a generated library, run in-process as the benchmark runs it: what the
// first whole-library refresh writes, and that nothing is written again while the
// library stays as it is.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "AddOnInProcess.h"
#include "LibraryGenerator.h"
#include "TestLibrary.h"
#include "catalogue/CollMacroManager.h"
#include "frame/AddOnState.h"
#include "korvan/sdk/FourCC.h"
#include "korvan/sdk/HostCallTable.h"
#include "kvhost/part/LibPartFile.h"
#include "kvhost/services/Host.h"
#include "kvhost/system/FileSystem.h"
#include "kvplatform/DG.h"

namespace {

using mirelo::bench::AddOnInProcess;
using mirelo::bench::GeneratedLibrary;

// Small, yet with a shared collection macro, repeated component names and templates.
constexpr int32_t kParts = 1000;

// Each test gets a folder, a host and an add-on of its own. The members depend on each other in
// the order of their declaration: the host loads the folder's files, and the add-on runs on that
// host.
class UnchangedRefresh : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The files must be on disk before the host loads the folder. library_ keeps the
        // generator's own counts, which the tests take as their expected numbers.
        library_ = mirelo::bench::GenerateLibrary(folder_.Folder(), kParts);
        kvtest::LoadLibraryFolder(host_, folder_.Folder());
        kvtest::AddTemplate(host_);
        addOn_ = std::make_unique<AddOnInProcess>(host_);
    }
    // The add-on was built on a reference to host_, so it ends while the host still exists.
    void TearDown() override { addOn_.reset(); }

    // The whole-library refresh; returns the parts it wrote.
    size_t RefreshWhole()
    {
        // The journal is not cleared between refreshes, so only the growth during this call
        // counts.
        const size_t before = host_.Journal().writes.size();
        host_.NotifyWholeLibrary();
        return host_.Journal().writes.size() - before;
    }

    // Reads the collection macros back from disk, keyed by file name, so that two results compare
    // byte for byte.
    std::map<std::string, std::vector<uint8_t>> MacroFiles() const
    {
        std::map<std::string, std::vector<uint8_t>> files;
        for (int32_t i = 1; i <= host_.Library().Count(); ++i) {
            const kvhost::LibraryPart* part = host_.Library().Get(i);
            // rfind with start position 0 can match only at the beginning, which makes this a
            // prefix test. Indices without a part are skipped.
            if (part && part->fileName.rfind("Sammlung-", 0) == 0) {
                std::string error;
                EXPECT_TRUE(kvhost::ReadWholeFile(part->path, &files[part->fileName], &error)) << error;
            }
        }
        return files;
    }

    // A missing part fails the test and a missing section does not; both give an empty text, in
    // which a later search finds nothing.
    std::string MasterScript(const std::string& fileName) const
    {
        const kvhost::LibraryPart* part = host_.Library().Get(host_.Library().FindByFileName(fileName));
        EXPECT_NE(part, nullptr) << fileName;
        const kvhost::PartSection* section = part ? part->file.Find(kvsdk::kSectMasterScript) : nullptr;
        return section ? std::string(section->content.begin(), section->content.end()) : std::string();
    }

    kvtest::TestLibrary folder_;
    GeneratedLibrary library_;
    kvhost::Host host_;
    std::unique_ptr<AddOnInProcess> addOn_;
};

TEST(GeneratedLibrary, HasTheShapeOfAnOfficeLibrary)
{
    const GeneratedLibrary planned = mirelo::bench::PlanLibrary(100000);
    EXPECT_EQ(planned.parts, 100000);
    EXPECT_EQ(planned.containers, 1000);
    EXPECT_EQ(planned.components, 20000);
    // A container subtype either has a macro of its own or shares one, so the two counts add up to
    // the containers.
    EXPECT_EQ(planned.collMacros + planned.sharedCollMacros, planned.containers);
    EXPECT_GT(planned.sharedCollMacros, 0);
    EXPECT_GT(planned.duplicateNames, 0);
    EXPECT_GT(planned.withTemplate, 0);
    // The average is 20000 / 1000 = 20 components for each container, so the largest must hold
    // more than 200.
    EXPECT_GT(planned.largeMembers, 10 * planned.components / planned.containers) << "one large collection";
    EXPECT_EQ(planned.ordinary, 100000 - 1000 - planned.collMacros - 20000);
}

TEST_F(UnchangedRefresh, TheFirstRefreshCataloguesTheLibraryAndWritesEveryCollectionMacro)
{
    EXPECT_EQ(host_.Library().Count(), kParts + 2) << "the library, the host's own part and the template";
    // The count goes by macros, not by containers: a macro shared by two container subtypes is
    // still written once.
    EXPECT_EQ(RefreshWhole(), size_t(4 * library_.collMacros)) << "four scripts for each collection macro";
    EXPECT_EQ(addOn_->ContainerCount(), library_.containers);
    EXPECT_EQ(addOn_->MemberCount(), library_.components - library_.duplicateNames)
        << "a repeated file name is collected once";
    EXPECT_EQ(addOn_->MemberCount(library_.largeContainer), library_.largeMembers);
}

TEST_F(UnchangedRefresh, ASharedCollectionMacroCallsTheComponentsOfBothContainerSubtypes)
{
    ASSERT_GT(library_.sharedCollMacros, 0);
    RefreshWhole();
    // Typ-00005 names the collection macro of Typ-00004.
    const int32_t members = addOn_->MemberCount("Typ-00004") + addOn_->MemberCount("Typ-00005");
    // The generated script dimensions its array by the members of both types: 3 and 2 members
    // would give "dim pt[5]". Counting one type alone would give a smaller number.
    const std::string master = MasterScript("Sammlung-00004.qbm");
    EXPECT_NE(master.find("dim pt[" + std::to_string(members) + "]"), std::string::npos) << master;
    // Library indices start at 1, so 0 means that no such part is loaded.
    EXPECT_EQ(host_.Library().FindByFileName("Sammlung-00005.qbm"), 0) << "no macro of its own";
}

TEST_F(UnchangedRefresh, ASharedMacroIsLeftAloneWhileOneOfItsContainerSubtypesIsIncomplete)
{
    RefreshWhole();
    const auto written = MacroFiles();
    CCollMacroManager& manager = *mirelo::gManager;
    // The lines below change entries 4 and 5 by position, so the test stops here if the scan order
    // differs.
    ASSERT_STREQ(manager.collMacros[5].typeName, "Typ-00005");
    // As after a refresh that could not collect all members of Typ-00005, with a new
    // member of Typ-00004 that alone would have the shared macro rewritten.
    manager.collMacros[5].valid = false;
    LibPartMainData member;
    ASSERT_TRUE(manager.collMacros[4].members.Append(member.Set(1, "Fremd.qbm")));

    {
        // These calls go straight to the manager instead of through a notification, so the test
        // has to make the add-on's resources active itself.
        mirelo::CActiveAddOnResources active;
        manager.UpdateAllCollMacros();
        // The test invalidated entry 5 only; the update asked for through entry 4 must fail all
        // the same, because both name one macro.
        EXPECT_EQ(manager.UpdateCollMacro(4), CCollMacroManager::kFailed);
    }
    EXPECT_EQ(MacroFiles(), written);
}

TEST_F(UnchangedRefresh, WritesNothingWhileTheLibraryStaysAsItIs)
{
    RefreshWhole();
    const auto written = MacroFiles();
    // Counting the host calls also catches a write that puts back identical bytes, which comparing
    // the files would miss.
    const int64_t sections = host_.Services().CallCount(kvsdk::kSlotUpdateLibPartSection);

    EXPECT_EQ(RefreshWhole(), 0u);
    EXPECT_EQ(RefreshWhole(), 0u);
    host_.NotifyPart(host_.Library().FindByFileName(library_.sampleComponent));
    EXPECT_EQ(host_.Services().CallCount(kvsdk::kSlotUpdateLibPartSection), sections);
    EXPECT_EQ(MacroFiles(), written);
}

TEST_F(UnchangedRefresh, ASavedComponentOfASharedMacroLeavesTheNextRefreshNothingToWrite)
{
    RefreshWhole();
    const std::vector<KV::UiEvent> seen = addOn_->SaveSelection("Typ-00005", "Neu-Regal.qbm");
    // seen.back() on an empty vector would be undefined, hence the assert.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().alert.kind, kDGAlertNote);
    EXPECT_NE(MasterScript("Sammlung-00004.qbm").find("\"Neu-Regal\""), std::string::npos);

    // Zero writes show that the save already left the shared macro as a full refresh would
    // generate it, with the members of both types.
    EXPECT_EQ(RefreshWhole(), 0u);
}

TEST_F(UnchangedRefresh, TheAddOnsOwnWritesDoNotCompareEachWrittenPartWithEveryEntry)
{
    const int64_t requests = host_.Services().CallCount(kvsdk::kSlotLibPartRequest);
    const size_t written = RefreshWhole();
    // Makes the bound below meaningful: with 10 containers, more than 10 writes each compared with
    // 10 entries would take over 100 requests, against the 41 allowed.
    ASSERT_GT(written, size_t(library_.containers));
    // One 'GLUI'; each entry's macro, its parent and that part's parent compared with
    // the template, once per scan; and the parent of the written macros compared with
    // the entries once.
    EXPECT_LE(host_.Services().CallCount(kvsdk::kSlotLibPartRequest) - requests, 4 * library_.containers + 1);
}

} // namespace
