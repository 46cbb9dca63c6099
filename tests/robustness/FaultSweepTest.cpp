// Fault sweeps through the two flows that write the library: the whole-library refresh
// of the example library, and a complete save command on it (menu, type dialog, name,
// save, collection macro update, note). Each flow runs once per fault position: the
// k-th allocation of the platform's memory manager, the k-th allocation of the
// catalogue's vectors, or the k-th host service call fails, for k = 1, 2, ... until a
// run completes without reaching its injected failure.
//
// The two allocators are swept separately: their counters are independent, so each
// sweep reaches every allocation of its own kind while the other kind works.
//
// Every run: nothing left allocated, the manager's flags clear, only the alerts the
// flow documents for failures, and every library file either as before or as a clean
// run of the flow wrote it at some moment. Then a whole-library refresh without faults
// must bring the library to the state the clean run left: nothing was lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <set>

#include "EntryHolds.h"
#include "ExampleFlows.h"
#include "catalogue/Vektor.h"
#include "korvan/sdk/HostCallTable.h"
#include "kvhost/part/LibPartFile.h"
#include "kvplatform/DG.h"
#include "kvplatform/TestHooks.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ROBUSTNESS_LEAK_CHECK 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ROBUSTNESS_LEAK_CHECK 1
#endif
#ifdef ROBUSTNESS_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace robustness {
namespace {

enum class Fault { Memory, MemoryFromThenOn, Vectors, VectorsFromThenOn, Service };

// ---- the faults ---------------------------------------------------------------------

void Arm(Fault fault, kvhost::Host& host, int64_t k)
{
    switch (fault) {
    case Fault::Memory: KVMemFailAt(k); break;
    case Fault::MemoryFromThenOn: KVMemFailAt(k, true); break;
    case Fault::Vectors: StdAllokator::FailAt(k); break;
    case Fault::VectorsFromThenOn: StdAllokator::FailAt(k, true); break;
    case Fault::Service: host.Services().FailCall(k); break;
    }
}

struct Reached {
    bool hit = false;
    int slot = 0;  // the host service whose call failed
};

// Whether the armed failure was reached; turns every injection off.
Reached Disarm(Fault fault, kvhost::Host& host, int64_t k)
{
    Reached reached;
    switch (fault) {
    case Fault::Memory:
    case Fault::MemoryFromThenOn: reached.hit = KVMemInjectedFailureHit(); break;
    case Fault::Vectors:
    case Fault::VectorsFromThenOn: reached.hit = StdAllokator::AllocationCount() >= k; break;
    case Fault::Service:
        reached.hit = host.Services().InjectedFailureHit();
        reached.slot = host.Services().InjectedFailureSlot();
        break;
    }
    KVMemNoFailures();
    StdAllokator::FailAt(0);
    host.Services().FailCall(0);
    return reached;
}

Tolerance ToleranceFor(const Reached& reached)
{
    Tolerance tolerance;
    tolerance.anyVersion = reached.slot == kvsdk::kSlotApplicationRequest;
    tolerance.mixedSections = reached.slot == kvsdk::kSlotUpdateLibPartSection;
    return tolerance;
}

// ---- the alerts ---------------------------------------------------------------------

// What a flow may show when something fails: the refresh nothing, unless a section
// write was not stored (it warns then, as about write-protected macros); the save its
// success note, the internal error, the note that nothing is selected when the host
// cannot report the selection, or its cannot-overwrite warning when a section write
// was not stored. A type dialog or a name prompt that fails ends the command silently,
// like a cancel.
std::set<Alert> AllowedAlerts(Flow flow, const Tolerance& tolerance)
{
    if (flow == Flow::Refresh)
        return tolerance.mixedSections ? std::set<Alert>{Alert::MacroNotWritten} : std::set<Alert>{};
    std::set<Alert> allowed = {Alert::Saved, Alert::InternalError, Alert::NothingSelected};
    if (tolerance.mixedSections)
        allowed.insert(Alert::MacroNotWrittenAfterSave);
    return allowed;
}

// ---- the sweep ----------------------------------------------------------------------

struct Sweep {
    const char* name;
    Flow flow;
    Fault fault;
    Library library;
};

void PrintTo(const Sweep& sweep, std::ostream* out)
{
    *out << sweep.name;
}

class FaultSweep : public ::testing::TestWithParam<Sweep> {};

TEST_P(FaultSweep, LeavesNoLeakNoFlagNoTornFileAndLosesNothing)
{
    const Flow flow = GetParam().flow;
    const Fault fault = GetParam().fault;
    const Library library = GetParam().library;
    const Reference& reference = CleanRun(flow, library);

    int64_t k = 1;
    for (;; ++k) {
        SCOPED_TRACE("fault at " + std::to_string(k));
        kvtest::TestLibrary copy(kvtest::CopyOf{StartFolder(flow, library)});
        std::unique_ptr<AddOnRun> run = StartRun(flow, copy);
        CCollMacroManager& manager = run->Manager();
        const int64_t liveBlocks = KVMemLiveBlocks();

        Arm(fault, run->Host(), k);
        RunFlow(flow, *run);
        const Reached reached = Disarm(fault, run->Host(), k);
        const Tolerance tolerance = ToleranceFor(reached);
        const std::set<Alert> allowed = AllowedAlerts(flow, tolerance);

        EXPECT_EQ(KVMemLiveBlocks(), liveBlocks) << "blocks or handles left behind";
        EXPECT_FALSE(manager.WritingSections());
        EXPECT_FALSE(manager.SaveInProgress());
        manager.TakeLibraryModified();
        EXPECT_FALSE(manager.libraryModified);
        EXPECT_TRUE(kvtest::NoEntryHoldsLeft(manager));
        EXPECT_FALSE(manager.RebuildPending());

        const std::vector<KV::AlertView> alerts = run->Alerts();
        EXPECT_LE(alerts.size(), 1u);
        for (const KV::AlertView& alert : alerts) {
            const Alert shown = Classify(alert);
            EXPECT_TRUE(allowed.count(shown)) << "alert: " << alert.largeText.value_or("(none)");
            // Never a success the library does not show.
            if (shown == Alert::Saved) {
                const FolderBytes files = copy.Files();
                for (const auto& [path, bytes] : reference.after)
                    EXPECT_TRUE(SameAsCleanEnd(reference, path, files, tolerance)) << path << " after the success note";
            }
        }

        const FolderBytes files = copy.Files();
        ExpectNoTornOrStrayFiles(reference, files, tolerance);
        // A save that shows nothing ended like a cancel, before anything was written.
        if (flow == Flow::Save && alerts.empty()) {
            EXPECT_TRUE(files == reference.before) << "the library changed, and the user was not told";
        }
        if (flow == Flow::Refresh) {
            // The closing request tells the host whether the library changed.
            const kvhost::HostJournal& journal = run->Host().Journal();
            if (files != reference.before && journal.libraryRequests.size() == 2) {
                EXPECT_EQ(journal.libraryRequests[1].modified, 1) << "a changed library reported unchanged";
            }
        }

        run->WholeLibraryNotification();
        EXPECT_EQ(KVMemLiveBlocks(), liveBlocks);
        ExpectRecovered(flow, reference, copy.Files(), tolerance);

        if (!reached.hit)
            break;
        if (::testing::Test::HasFatalFailure())
            break;
    }
    std::cout << "[ swept    ] " << GetParam().name << ": " << k - 1 << " fault positions" << std::endl;
    RecordProperty("faultPositions", std::to_string(k - 1));
    EXPECT_GT(k, 1) << "the flow reached no fault position";
#ifdef ROBUSTNESS_LEAK_CHECK
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "the sanitizer found leaks";
#endif
}

// The save command makes no vector allocation on the example library: its member
// lists stay within their first block. The crowded library makes the one it adds to
// grow. The lamps' macro without components has its own order of writes.
INSTANTIATE_TEST_SUITE_P(
    Flows, FaultSweep,
    ::testing::Values(Sweep{"RefreshMemory", Flow::Refresh, Fault::Memory, Library::Example},
                      Sweep{"RefreshMemoryFromThenOn", Flow::Refresh, Fault::MemoryFromThenOn, Library::Example},
                      Sweep{"RefreshVectors", Flow::Refresh, Fault::Vectors, Library::Example},
                      Sweep{"RefreshVectorsFromThenOn", Flow::Refresh, Fault::VectorsFromThenOn, Library::Example},
                      Sweep{"RefreshServices", Flow::Refresh, Fault::Service, Library::Example},
                      Sweep{"RefreshServicesWithAnEmptyMacro", Flow::Refresh, Fault::Service, Library::WithEmptyMacro},
                      Sweep{"SaveMemory", Flow::Save, Fault::Memory, Library::Example},
                      Sweep{"SaveMemoryFromThenOn", Flow::Save, Fault::MemoryFromThenOn, Library::Example},
                      Sweep{"SaveVectors", Flow::Save, Fault::Vectors, Library::Crowded},
                      Sweep{"SaveVectorsFromThenOn", Flow::Save, Fault::VectorsFromThenOn, Library::Crowded},
                      Sweep{"SaveServices", Flow::Save, Fault::Service, Library::Example}),
    [](const ::testing::TestParamInfo<Sweep>& param) { return std::string(param.param.name); });

// A save into a type whose components the last refresh could not all collect reads
// them again first. Faults there end in the refusal, with nothing written, or in the
// save of a clean run: the components read again are the same.
TEST(FaultSweepIncompleteType, SaveCollectsTheComponentsAgainOrRefusesAndLosesNothing)
{
    const Reference& reference = CleanRun(Flow::Save, Library::Example);
    for (const Fault fault : {Fault::Service, Fault::Vectors, Fault::Memory}) {
        int64_t k = 1;
        for (;; ++k) {
            SCOPED_TRACE("fault " + std::to_string(int(fault)) + " at " + std::to_string(k));
            kvtest::TestLibrary copy(kvtest::CopyOf{StartFolder(Flow::Save, Library::Example)});
            std::unique_ptr<AddOnRun> run = StartRun(Flow::Save, copy);
            for (SCollMacroId& entry : run->Manager().collMacros)
                entry.membersIncomplete = true;
            const int64_t liveBlocks = KVMemLiveBlocks();

            Arm(fault, run->Host(), k);
            RunFlow(Flow::Save, *run);
            const Reached reached = Disarm(fault, run->Host(), k);
            const Tolerance tolerance = ToleranceFor(reached);

            EXPECT_EQ(KVMemLiveBlocks(), liveBlocks);
            EXPECT_FALSE(run->Manager().WritingSections());
            EXPECT_TRUE(kvtest::NoEntryHoldsLeft(run->Manager()));
            // A failing dialog or prompt ends the command silently, like a cancel.
            const std::vector<KV::AlertView> alerts = run->Alerts();
            EXPECT_LE(alerts.size(), 1u);
            std::set<Alert> allowed = AllowedAlerts(Flow::Save, tolerance);
            allowed.insert(Alert::MembersIncomplete);
            const Alert shown = alerts.empty() ? Alert::Other : Classify(alerts[0]);
            if (!alerts.empty()) {
                EXPECT_TRUE(allowed.count(shown)) << alerts[0].largeText.value_or("(none)");
            }
            const FolderBytes files = copy.Files();
            if (alerts.empty() || shown == Alert::MembersIncomplete) {
                EXPECT_TRUE(files == reference.before) << "the library changed, and no save was reported";
            }
            ExpectNoTornOrStrayFiles(reference, files, tolerance);

            run->WholeLibraryNotification();
            ExpectRecovered(Flow::Save, reference, copy.Files(), tolerance);
            if (!reached.hit || ::testing::Test::HasFatalFailure())
                break;
        }
        EXPECT_GT(k, 1);
    }
}

} // namespace
} // namespace robustness
