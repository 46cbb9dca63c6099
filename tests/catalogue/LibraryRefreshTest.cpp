// The notification handler and the library refresh: member collection, the 'RLPC'
// requests around a whole-library refresh, and the guards against nested calls.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>

#include "CatalogueFixture.h"
#include "EntryHolds.h"
#include "FailingNew.h"
#include "catalogue/NestedCalls.h"
#include "catalogue/NotificationHandler.h"
#include "frame/AddOnState.h"
#include "korvan/sdk/HostCallTable.h"
#include "kvhost/part/LibPartFile.h"
#include "kvplatform/Debug.h"
#include "kvplatform/Resources.h"
#include "kvplatform/TestHooks.h"
#include "FileSystemAbilities.h"

namespace cattest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::pair<int32_t, int32_t>> Requests(const kvhost::HostJournal& journal)
{
    std::vector<std::pair<int32_t, int32_t>> requests;
    for (const kvhost::LibraryRequestCall& call : journal.libraryRequests)
        requests.emplace_back(call.phase, call.modified);
    return requests;
}

using Pair = std::pair<int32_t, int32_t>;

// Two container subtypes of one collection macro, with components in subfolders.
class RefreshTest : public CatalogueTest {
protected:
    RefreshTest()
        : macro_(Macro("Sammlung.qbm")),
          first_(Container("Container-1.qbm", macro_.UnIDText(), "Sammlung.qbm")),
          second_(Container("Container-2.qbm", macro_.UnIDText(), "Sammlung.qbm"))
    {
        library_.Add(macro_);
        library_.Add(first_);
        library_.Add(second_);
    }

    kvtest::PartSpec macro_;
    kvtest::PartSpec first_;
    kvtest::PartSpec second_;
};

// One container subtype of one collection macro: an update makes the macro up to date.
class OneContainerTest : public CatalogueTest {
protected:
    OneContainerTest()
        : macro_(Macro("Sammlung.qbm")),
          container_(Container("Container.qbm", macro_.UnIDText(), "Sammlung.qbm"))
    {
        library_.Add(macro_);
        library_.Add(container_);
    }

    kvtest::PartSpec macro_;
    kvtest::PartSpec container_;
};

TEST_F(RefreshTest, FullRefreshCollectsEachFileNameOnceTheFirstEntryKeepingIt)
{
    const kvtest::PartSpec partA = Component("a/Teil-A.qbm", first_);
    library_.Add(partA);
    library_.Add(Component("a/Teil-B.qbm", second_));
    library_.Add(Component("b/teil-a.QBM", second_));  // the same file name as a/Teil-A.qbm
    library_.Add(Component("b/Teil-C.qbm", first_));
    library_.Add(Component("c/Teil-A.qbm", first_));   // again, within the first entry
    library_.Add(Component("d/Enkel.qbm", partA));     // a subtype of a component
    Load();

    Notify(0);
    EXPECT_THAT(Catalogue(), ElementsAre("Container-1: Teil-A.qbm Teil-C.qbm", "Container-2: Teil-B.qbm"));
    EXPECT_LT(MemberIndices(0)[0], MemberIndices(0)[1]);
    EXPECT_STREQ(Manager().collMacros[0].members[0].shortName, "Teil-A");

    // The next full refresh rebuilds the member lists, it does not add to them.
    Notify(0);
    EXPECT_THAT(Catalogue(), ElementsAre("Container-1: Teil-A.qbm Teil-C.qbm", "Container-2: Teil-B.qbm"));
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

void CollectDebug(const char* text, void* context)
{
    *static_cast<std::string*>(context) += text;
}

// The debug lines written while `notify` runs; dropped again afterwards.
std::string DebugOf(const std::function<void()>& notify)
{
    std::string debug;
    DBSetSink(&CollectDebug, &debug);
    notify();
    DBDropAll();
    return debug;
}

// Of two files of one name, the one passed over is named with both folders, so that the
// author can tell which file the collection macro calls.
TEST_F(RefreshTest, AFileNameCollectedAlreadyIsPassedOverNamingBothFolders)
{
    library_.Add(Component("Erste/Teil-A.qbm", first_));
    library_.Add(Component("Zweite/teil-a.qbm", second_));
    Load();
    const std::string debug = DebugOf([&] { Notify(0); });
    EXPECT_THAT(Catalogue(), ElementsAre("Container-1: Teil-A.qbm", "Container-2:"));
    const size_t at = debug.find("Mirelo: component \"teil-a.qbm\" (#");
    ASSERT_NE(at, std::string::npos) << debug;
    const std::string line = debug.substr(at, debug.find('\n', at) - at);
    EXPECT_NE(line.find(") of \"Container-2\" passed over: a part of the same file name is collected already, #" +
                        std::to_string(IndexOf("Teil-A.qbm")) + " in \""),
              std::string::npos)
        << line;
    EXPECT_NE(line.find("Erste\"; this one is in \""), std::string::npos) << line;
    EXPECT_EQ(line.substr(line.size() - 7), "Zweite\"") << line;
    // Whole folders, not only their last names.
    const std::string libraryName = library_.Folder().substr(library_.Folder().find_last_of("/\\") + 1);
    EXPECT_EQ(Count(line, libraryName), 2u) << line;
}

// A component whose container subtype is gone (rebuilt with a new identity, say) is
// called by no macro; the debug output names it, and only it: a part without the
// container parameters, or whose parent is loaded, is no such part. The walk over the
// library that this takes is left out while debug output is dropped.
TEST_F(RefreshTest, PartsWithContainerParametersAndNoLoadedParentAreNamedWhileDebugOutputIsShown)
{
    const kvtest::PartSpec gone = Container("Alt-Container.qbm", macro_.UnIDText(), "Sammlung.qbm");
    library_.Add(Component("Verwaist.qbm", gone));
    library_.Add(kvtest::PartSpec("Lampe.qbm").Parent(gone.Id()));  // no coll_guid, no coll_name
    library_.Add(Component("Teil.qbm", first_));
    Load();

    // Of the lines about parts; each type offered has its own line besides.
    std::string debug;
    std::istringstream lines(DebugOf([&] { Notify(0); }));
    for (std::string line; std::getline(lines, line);)
        if (line.find(" offered: ") == std::string::npos)
            debug += line + "\n";
    EXPECT_EQ(debug, "Mirelo: part \"Verwaist.qbm\" (#" + std::to_string(IndexOf("Verwaist.qbm")) +
                         ") is no component of any type: it carries coll_guid and coll_name, but its parent " +
                         gone.UnIDText() + " is no loaded part (was its container subtype rebuilt with a new "
                         "identity?)\n");
    EXPECT_THAT(Catalogue(), ElementsAre("Container-1: Teil.qbm", "Container-2:"));

    const int64_t dropped = host_.Services().CallCount(kvsdk::kSlotGetLibPartParams);
    const int64_t parts = host_.Services().CallCount(kvsdk::kSlotGetLibPart);
    Notify(0);
    // The two container subtypes, and the collection macro each names (does it carry
    // container parameters?).
    EXPECT_EQ(host_.Services().CallCount(kvsdk::kSlotGetLibPartParams) - dropped, 4);
    EXPECT_LT(host_.Services().CallCount(kvsdk::kSlotGetLibPart) - parts, 6);
}

TEST_F(RefreshTest, ShortMemoryDropsRecordsButNeverCorruptsTheCatalogue)
{
    library_.Add(Component("a/Teil-A.qbm", first_));
    library_.Add(Component("a/Teil-B.qbm", second_));
    library_.Add(Component("b/Teil-A.qbm", second_));
    library_.Add(Component("b/Teil-C.qbm", first_));
    Load();
    // The direct subtypes of each container, by library index.
    const std::vector<std::vector<int32_t>> subtypes = {
        {IndexOf("Teil-A.qbm"), host_.Library().FindByPath(library_.PathOf("b/Teil-C.qbm"))},
        {host_.Library().FindByPath(library_.PathOf("a/Teil-B.qbm")),
         host_.Library().FindByPath(library_.PathOf("b/Teil-A.qbm"))},
    };

    // Fail each vector allocation of a whole-library refresh in turn.
    for (int64_t n = 1;; ++n) {
        StdAllokator::FailAt(n);
        Notify(0);
        const bool failed = StdAllokator::AllocationCount() >= n;
        StdAllokator::FailAt(0);

        // Whatever was dropped, what is there is right and in library order.
        ASSERT_EQ(Manager().GetContainerCount(), int32_t(Manager().collMacros.Count()));
        for (uint32_t e = 0; e < Manager().collMacros.Count(); ++e) {
            const uint32_t container = Manager().collMacros[e].subtypeIndex == IndexOf("Container-1.qbm") ? 0 : 1;
            const std::vector<int32_t> members = MemberIndices(e);
            EXPECT_TRUE(std::is_sorted(members.begin(), members.end())) << "allocation " << n;
            for (int32_t member : members)
                EXPECT_THAT(subtypes[container], ::testing::Contains(member)) << "allocation " << n;
        }
        if (!failed)
            break;
    }
    EXPECT_THAT(Catalogue(), ElementsAre("Container-1: Teil-A.qbm Teil-C.qbm", "Container-2: Teil-B.qbm"));
}

// Notifications cross into the add-on from the host; short memory in the standard
// library's containers must end inside the add-on, not in the host.
TEST_F(RefreshTest, NotificationsWithoutStandardMemoryEndInsideTheAddOn)
{
    library_.Add(Component("a/Komponente-Lang-A.qbm", first_));
    library_.Add(Component("a/Komponente-Lang-B.qbm", second_));
    library_.Add(Component("b/komponente-lang-a.QBM", second_));
    Load();
    Notify(0);
    const std::vector<std::string> refreshed = Catalogue();
    const int64_t liveBlocks = KVMemLiveBlocks();

    // Memory runs out after the first `granted` allocations of the notification.
    for (const int32_t param : {0, IndexOf("Komponente-Lang-B.qbm")}) {
        for (int64_t granted = 0;; ++granted) {
            bool refused = false;
            {
                const CStandardAllocationsFail shortMemory(granted);
                EXPECT_NO_THROW(mirelo::NotificationHandler(kvsdk::kLibraryNotification, param))
                    << "notification " << param << ", memory out after " << granted;
                refused = CStandardAllocationsFail::Refused();
            }
            Notify(0);
            EXPECT_EQ(Catalogue(), refreshed);
            EXPECT_EQ(KVMemLiveBlocks(), liveBlocks) << "blocks or handles left behind";
            if (!refused || HasFailure())
                break;
        }
    }
}

TEST_F(RefreshTest, SinglePartRefreshOnAnEmptyCatalogueScansThenAddsOnlyThatPart)
{
    library_.Add(Component("Teil-A.qbm", first_));
    library_.Add(Component("Teil-B.qbm", second_));
    library_.Add(Component("Teil-C.qbm", second_));
    Load();

    Notify(IndexOf("Teil-C.qbm"));
    EXPECT_THAT(Catalogue(), ElementsAre("Container-1:", "Container-2: Teil-C.qbm"));
    EXPECT_THAT(Requests(host_.Journal()), IsEmpty());

    // A part already among its container's members is not added again.
    Notify(IndexOf("Teil-C.qbm"));
    Notify(IndexOf("Teil-B.qbm"));
    EXPECT_THAT(Catalogue(), ElementsAre("Container-1:", "Container-2: Teil-C.qbm Teil-B.qbm"));
}

TEST_F(RefreshTest, SinglePartRefreshMatchesTheParentThroughTheHostsComparison)
{
    // The second container's identity with another revision: the host's 'COMP' calls
    // it the same part (0x810600D2).
    kvhost::UnID otherRevision = second_.Id();
    otherRevision.revision[0] ^= 0xFF;
    library_.Add(kvtest::PartSpec("Teil-R.qbm").Parent(otherRevision).TemplateParams("", ""));
    Load();

    Notify(IndexOf("Teil-R.qbm"));
    EXPECT_THAT(Catalogue(), ElementsAre("Container-1:", "Container-2: Teil-R.qbm"));
}

TEST_F(RefreshTest, ChangedPartOutsideEveryContainerAddsNothingButTheUpdateRuns)
{
    library_.Add(Component("Teil-A.qbm", first_));
    Load();

    Notify(IndexOf("Sammlung.qbm"));
    EXPECT_THAT(Catalogue(), ElementsAre("Container-1:", "Container-2:"));
    // The collection macro without members got its generated scripts.
    EXPECT_THAT(Written(), ::testing::Contains(IndexOf("Sammlung.qbm")));
}

TEST_F(RefreshTest, NotificationWithAnotherCodeDoesNothing)
{
    library_.Add(Component("Teil-A.qbm", first_));
    Load();
    const int64_t calls = host_.Services().CallCount();

    EXPECT_EQ(mirelo::NotificationHandler(0x40000, 0), 0);
    EXPECT_EQ(mirelo::NotificationHandler(0x40000, IndexOf("Teil-A.qbm")), 0);
    EXPECT_EQ(host_.Services().CallCount(), calls);
    EXPECT_THAT(Catalogue(), IsEmpty());
}

TEST_F(CatalogueTest, WholeLibraryNotificationWithoutContainersStillReportsToTheHost)
{
    library_.Add(Macro("Sammlung.qbm"));
    Load();
    const RSModuleId active = RSGetActiveModule();

    Notify(0);
    EXPECT_THAT(Requests(host_.Journal()), ElementsAre(Pair(0, 0), Pair(1, 0)));
    EXPECT_THAT(Catalogue(), IsEmpty());
    EXPECT_THAT(Written(), IsEmpty());
    EXPECT_EQ(RSGetActiveModule(), active);
}

TEST_F(OneContainerTest, WholeLibraryRefreshReportsTheRewrittenMacroAfterIt)
{
    library_.Add(Component("Teil-A.qbm", container_));
    Load();

    Notify(0);
    const kvhost::HostJournal& journal = host_.Journal();
    ASSERT_THAT(Requests(journal), ElementsAre(Pair(0, 0), Pair(1, 1)));
    ASSERT_FALSE(journal.writes.empty());
    for (const kvhost::PartWritten& write : journal.writes) {
        EXPECT_EQ(write.index, IndexOf("Sammlung.qbm"));
        EXPECT_GT(write.sequence, journal.libraryRequests[0].sequence);
        EXPECT_LT(write.sequence, journal.libraryRequests[1].sequence);
    }
    EXPECT_FALSE(Manager().libraryModified);

    // Up to date now: nothing written, nothing modified.
    host_.Journal().Clear();
    Notify(0);
    EXPECT_THAT(Requests(host_.Journal()), ElementsAre(Pair(0, 0), Pair(1, 0)));
    EXPECT_THAT(Written(), IsEmpty());
}

TEST_F(RefreshTest, WholeLibraryNotificationDuringASaveLeavesTheCatalogueUntouched)
{
    library_.Add(Component("Teil-A.qbm", first_));
    Load();
    Notify(0);
    ASSERT_THAT(Catalogue(), ElementsAre("Container-1: Teil-A.qbm", "Container-2:"));
    const char* entries = Manager().collMacros.alloc.data;
    host_.Journal().Clear();

    const CSaveInProgress saving(Manager());
    Manager().libraryModified = true;
    Notify(0);
    Notify(IndexOf("Teil-A.qbm"));
    EXPECT_THAT(Requests(host_.Journal()), ElementsAre(Pair(0, 0), Pair(1, 0)));
    EXPECT_EQ(Manager().collMacros.alloc.data, entries);
    EXPECT_THAT(Catalogue(), ElementsAre("Container-1: Teil-A.qbm", "Container-2:"));
    EXPECT_THAT(Written(), IsEmpty());
}

int NestedWholeLibraryNotifications(const kvhost::HostJournal& journal)
{
    int nested = 0;
    for (const kvhost::NotificationSent& sent : journal.notifications)
        nested += sent.param == 0 && sent.slot != 0;
    return nested;
}

TEST_F(OneContainerTest, WholeLibraryNotificationDuringTheUpdateIsDeferredAndRunOnce)
{
    library_.Add(Component("Teil-A.qbm", container_));
    library_.Add(Component("Teil-B.qbm", container_));
    Load();
    // Every section the update writes also brings a whole-library notification.
    host_.SetWholeLibraryNotificationInWrites(true);

    Notify(0);

    const int nested = NestedWholeLibraryNotifications(host_.Journal());
    EXPECT_GE(nested, 2);
    // The first scan, and one rebuild after the update, whose own update found the
    // macro up to date.
    EXPECT_EQ(TemplateRequests(), 2);
    EXPECT_THAT(Catalogue(), ElementsAre("Container: Teil-A.qbm Teil-B.qbm"));
    EXPECT_FALSE(Manager().RebuildPending());
    EXPECT_TRUE(kvtest::NoEntryHoldsLeft(Manager()));

    // Every notification was answered with its two requests. The nested ones changed
    // nothing themselves; the outer one reports the change after them.
    const std::vector<Pair> requests = Requests(host_.Journal());
    ASSERT_EQ(requests.size(), size_t(2 * (nested + 1)));
    EXPECT_EQ(requests.front(), Pair(0, 0));
    EXPECT_EQ(requests.back(), Pair(1, 1));
    for (size_t i = 1; i + 1 < requests.size(); ++i)
        EXPECT_EQ(requests[i], Pair(int32_t(1 - i % 2), 0)) << i;
}

TEST_F(RefreshTest, DeferredRebuildRunsOnceEvenWhenItsOwnUpdateWritesAgain)
{
    // Two entries of one macro rewrite it in every pass, so the rebuild's own update
    // brings further notifications; they do not start another rebuild.
    library_.Add(Component("Teil-A.qbm", first_));
    library_.Add(Component("Teil-B.qbm", second_));
    Load();
    host_.SetWholeLibraryNotificationInWrites(true);

    Notify(0);
    EXPECT_EQ(TemplateRequests(), 2);
    EXPECT_THAT(Catalogue(), ElementsAre("Container-1: Teil-A.qbm", "Container-2: Teil-B.qbm"));
    EXPECT_FALSE(Manager().RebuildPending());
}

// No call could reach a component whose file name is longer than a member's 31
// characters (it would be called cut, and two such names could merge) or holds a
// double quote (it would end the called name inside the macro's script).
TEST_F(RefreshTest, ComponentsNoCallCanReachArePassedOver)
{
    const std::string longest = "Bestandteil-mit-31-Zeichen1.qbm";  // 31 characters
    ASSERT_EQ(longest.size(), 31u);
    const char* const uncallable[] = {
        "Ein-sehr-langer-Bestandteilname-mit-Ueberlaenge.qbm",
        "Bestandteil-mit-32-Zeichen-12.qbm",
        "x\" or qb_ptype<>\"y.qbm",
    };
    if (!kvtest::CanNameAFile(library_.Folder(), uncallable[2]))
        GTEST_SKIP() << "this file system takes no '\"', '<' or '>' in a file name";
    library_.Add(Component(longest, first_));
    for (const char* name : uncallable)
        library_.Add(Component(name, first_));
    Load();

    Notify(0);
    EXPECT_THAT(Catalogue(), ElementsAre("Container-1: " + longest, "Container-2:"));
    for (const char* name : uncallable) {
        Notify(IndexOf(name));
        EXPECT_THAT(Catalogue(), ElementsAre("Container-1: " + longest, "Container-2:")) << name;
    }
}

// Stands in slot 111 for a host whose answer for "no such part" is a code of its own.
struct OtherHostsSearch {
    static inline kvsdk::SearchLibPartFn host = nullptr;

    static int32_t Search(int32_t token, kvsdk::LibPartRecord* record, int32_t mode)
    {
        const int32_t err = host(token, record, mode);
        return err == kvsdk::kErrNotFound ? int32_t(0x80001234u) : err;
    }

    static void Install()
    {
        auto& slot = mirelo::gHostCalls.slots[kvsdk::kSlotSearchLibPart];
        host = reinterpret_cast<kvsdk::SearchLibPartFn>(slot);
        slot = reinterpret_cast<kvsdk::HostEntry>(&Search);
    }
};

// Whatever code a host gives for the end of a subtype search, the search ends there
// and the members are complete; a one-off refusal is not taken for the end.
TEST_F(OneContainerTest, SubtypeSearchEndsOnAnyCodeAndAOneOffRefusalIsNotItsEnd)
{
    library_.Add(Component("Teil-A.qbm", container_));
    library_.Add(Component("Teil-B.qbm", container_));
    Load();
    OtherHostsSearch::Install();

    Notify(0);
    EXPECT_THAT(Catalogue(), ElementsAre("Container: Teil-A.qbm Teil-B.qbm"));
    EXPECT_FALSE(Manager().collMacros[0].membersIncomplete);
    EXPECT_THAT(Written(), ::testing::Contains(IndexOf("Sammlung.qbm")));

    const std::string parent = container_.UnIDText();
    for (const int32_t start : {0, IndexOf("Teil-A.qbm") + 1, IndexOf("Teil-B.qbm") + 1}) {
        const int32_t next = FindNextSubtype(parent.c_str(), start);
        host_.Services().FailCallOfSlot(kvsdk::kSlotSearchLibPart, 1);
        bool failed = true;
        EXPECT_EQ(FindNextSubtype(parent.c_str(), start, &failed), next) << start;
        EXPECT_FALSE(failed);
        EXPECT_TRUE(host_.Services().InjectedFailureHit());
    }
}

// Container subtypes that write their macro's unique ID in other letter cases name one
// macro, as the host finds it: it calls the components of both and is written once.
TEST_F(RefreshTest, SubtypesNamingOneMacroInAnotherLetterCaseShareIt)
{
    std::string lowerCase = macro_.UnIDText();
    for (char& c : lowerCase)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    const kvtest::PartSpec third = Container("Container-3.qbm", lowerCase, "Sammlung.qbm");
    library_.Add(third);
    library_.Add(Component("Teil-A.qbm", first_));
    library_.Add(Component("Teil-C.qbm", third));
    Load();

    Notify(0);
    EXPECT_THAT(Catalogue(), ElementsAre("Container-1: Teil-A.qbm", "Container-2:", "Container-3: Teil-C.qbm"));
    const std::vector<int32_t> written = Written();
    EXPECT_EQ(std::count(written.begin(), written.end(), IndexOf("Sammlung.qbm")), 4);  // one update
    host_.Journal().Clear();
    Notify(0);
    EXPECT_THAT(Written(), IsEmpty());
}

// An entry whose members could not all be collected keeps its macro as it is, but
// stays a type of the save command; asked for again, its members are complete.
TEST_F(OneContainerTest, EntryWithIncompleteMembersStaysATypeAndItsMembersAreCollectedAgain)
{
    library_.Add(Component("Teil-A.qbm", container_));
    Load();
    // The scan reads the container, the collection then its component.
    host_.Services().FailCallOfSlot(kvsdk::kSlotGetLibPart, 2);
    Notify(0);
    ASSERT_TRUE(host_.Services().InjectedFailureHit());
    ASSERT_EQ(Manager().GetContainerCount(), 1);
    EXPECT_TRUE(Manager().collMacros[0].membersIncomplete);
    char typeName[32] = {};
    EXPECT_TRUE(Manager().GetTypeName(0, typeName));
    EXPECT_STREQ(typeName, "Container");
    EXPECT_THAT(Written(), IsEmpty());

    host_.Services().FailCallOfSlot(kvsdk::kSlotGetLibPartCount, 1);
    EXPECT_FALSE(Manager().CompleteMembersOfMacro(0));
    EXPECT_TRUE(Manager().CompleteMembersOfMacro(0));
    EXPECT_THAT(Catalogue(), ElementsAre("Container: Teil-A.qbm"));
    EXPECT_FALSE(Manager().collMacros[0].membersIncomplete);
}

// A component that the single-part refresh cannot store among its type's members makes
// them incomplete: the macro is not rewritten without it, and a save into the type
// collects them again instead of reporting a macro that does not call the component.
TEST_F(OneContainerTest, ComponentThatCannotBeStoredMakesTheMembersIncomplete)
{
    // Ten members fill the member list's first block; the eleventh needs a larger one.
    for (int i = 0; i < 10; ++i)
        library_.Add(Component("Teil-" + std::to_string(i) + ".qbm", container_));
    library_.Add(Component("Neu.qbm", container_));
    Load();
    Notify(IndexOf("Container.qbm"));  // the catalogue, still without members
    for (int i = 0; i < 10; ++i)
        Notify(IndexOf("Teil-" + std::to_string(i) + ".qbm"));
    ASSERT_EQ(Manager().collMacros[0].members.Count(), 10u);
    const size_t writes = Written().size();

    StdAllokator::FailAt(1);
    Notify(IndexOf("Neu.qbm"));
    StdAllokator::FailAt(0);
    EXPECT_TRUE(Manager().collMacros[0].membersIncomplete);
    EXPECT_EQ(Written().size(), writes) << "the macro was written without the component";

    EXPECT_TRUE(Manager().CompleteMembersOfMacro(0));
    EXPECT_EQ(Manager().collMacros[0].members.Count(), 11u);
}

} // namespace
} // namespace cattest
