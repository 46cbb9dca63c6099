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

#include "AddOnRun.h"
#include "TestLibrary.h"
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

enum class Flow { Refresh, Save };
enum class Fault { Memory, MemoryFromThenOn, Vectors, VectorsFromThenOn, Service };

const char kPlan[] = MIRELO_SOURCE_DIR "/examples/Wohnzimmer.plan";
const std::vector<std::string> kSaveAnswers = {"select Regal-Container", "click Ausw\xC3\xA4hlen",
                                               "name Mein Regal"};
const char kComponent[] = "Mein Regal.qbm";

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

// What a failure may leave different from a clean run, as the add-on documents it.
struct Tolerance {
    // 'APPL' failed: the header comment gives the host's version as 0. It is never
    // compared, so it stays until the macro is rewritten for another reason.
    bool anyVersion = false;
    // A section write was refused: the other sections are still written, so a macro
    // holds some sections as before and some as the clean run wrote them, and the
    // update still counts as done.
    bool mixedSections = false;
};

Tolerance ToleranceFor(const Reached& reached)
{
    return {reached.slot == kvsdk::kSlotApplicationRequest, reached.slot == kvsdk::kSlotUpdateLibPartSection};
}

// ---- the alerts ---------------------------------------------------------------------

enum class Alert { Saved, InternalError, NothingSelected, Other };

Alert Classify(const KV::AlertView& alert)
{
    auto is = [&](int16_t kind, const char* title, const std::string& largeText) {
        return alert.kind == kind && alert.title == std::optional<std::string>(title) &&
               alert.largeText == std::optional<std::string>(largeText);
    };
    if (is(kDGAlertNote, "Kommentar",
           std::string("Das neue eigene Objekt \"") + kComponent +
               "\" wird in den Einstellungsdialogen der passenden Objekte verf\xFCgbar sein."))
        return Alert::Saved;
    if (is(kDGAlertError, "Fehler!", "Interner Add-On Fehler!") &&
        alert.smallText == std::optional<std::string>("Mirelo Add-On beendet."))
        return Alert::InternalError;
    if (is(kDGAlertNote, "Kommentar",
           "Um diese Funktion zu nutzen, m\xFCssen Sie zuerst ein oder mehrere Elemente ausw\xE4hlen."))
        return Alert::NothingSelected;
    return Alert::Other;
}

// What a flow may show when something fails: the refresh nothing (it warns only about
// write-protected macros); the save its success note, the internal error, or the note
// that nothing is selected when the host cannot report the selection. A type dialog
// or a name prompt that fails ends the command silently, like a cancel.
std::set<Alert> AllowedAlerts(Flow flow)
{
    if (flow == Flow::Refresh)
        return {};
    return {Alert::Saved, Alert::InternalError, Alert::NothingSelected};
}

// ---- the library states -------------------------------------------------------------

// A part file with what a comparison leaves out cleared: a new file's identity (the
// host gives a saved selection a new one every time), and with `anyVersion` the
// version in the add-on's header comments.
std::vector<uint8_t> Comparable(const std::vector<uint8_t>& bytes, bool newFile, bool anyVersion)
{
    if (!newFile && !anyVersion)
        return bytes;
    kvhost::LibPartFile part;
    std::string error;
    if (!kvhost::ReadLibPartFile(bytes, "", &part, &error))
        return bytes;
    if (newFile)
        part.unID = kvhost::UnID{};
    if (anyVersion) {
        const std::string line = "!\tVersion\t: ";
        for (kvhost::PartSection& section : part.sections) {
            std::string text(section.content.begin(), section.content.end());
            for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
                const size_t digits = at + line.size();
                text.erase(digits, text.find('\n', digits) - digits);
            }
            section.content.assign(text.begin(), text.end());
        }
    }
    return kvhost::WriteLibPartFile(part);
}

// Whether every section of `have` is one of `before` or of `after`, with the same
// identity and number of sections as `after`.
bool SectionsFromEither(const std::vector<uint8_t>& have, const std::vector<uint8_t>& before,
                        const std::vector<uint8_t>& after)
{
    kvhost::LibPartFile parts[3];
    std::string error;
    const std::vector<uint8_t>* bytes[3] = {&have, &before, &after};
    for (int i = 0; i < 3; ++i)
        if (!kvhost::ReadLibPartFile(*bytes[i], "", &parts[i], &error))
            return false;
    if (parts[0].unID != parts[2].unID || parts[0].sections.size() != parts[2].sections.size())
        return false;
    for (const kvhost::PartSection& section : parts[0].sections) {
        auto same = [&](const kvhost::LibPartFile& other) {
            const kvhost::PartSection* found = other.Find(section.code);
            return found != nullptr && found->content == section.content;
        };
        if (!same(parts[1]) && !same(parts[2]))
            return false;
    }
    return true;
}

// The libraries the flows start from, built once per process: the example library
// from its part sources; the same after the start-up refresh, where the save command
// starts; and that with eight more shelves, so that the shelf container's member list
// is full and the component the save adds makes it grow.
enum class Library { Example, Crowded };

struct Libraries {
    kvtest::TestLibrary built;
    kvtest::TestLibrary crowdedBuilt;
    std::unique_ptr<LibraryCopy> started;
    std::unique_ptr<LibraryCopy> crowdedStarted;
};

std::unique_ptr<LibraryCopy> Started(const kvtest::TestLibrary& library)
{
    auto started = std::make_unique<LibraryCopy>(library.Folder());
    AddOnRun run(started->Folder(), "");
    run.WholeLibraryNotification();
    return started;
}

Libraries& ExampleLibraries()
{
    static const std::unique_ptr<Libraries> libraries = [] {
        auto made = std::make_unique<Libraries>();
        made->built.AddSourceFolder(MIRELO_SOURCE_DIR "/examples/library");
        made->crowdedBuilt.AddSourceFolder(MIRELO_SOURCE_DIR "/examples/library");
        for (int i = 1; i <= 8; ++i)
            made->crowdedBuilt.AddSource("Regale/Regal Nr " + std::to_string(i) + ".qbm",
                                         "part \"Regal Nr " + std::to_string(i) +
                                             "\"\nparent Regal-Container\nancestor Mirelo-Vorlage\n"
                                             "section 2DSC <<END\nrect2 0, 0, A, B\nEND\n");
        made->started = Started(made->built);
        made->crowdedStarted = Started(made->crowdedBuilt);
        return made;
    }();
    return *libraries;
}

const std::string& StartFolder(Flow flow, Library library)
{
    Libraries& all = ExampleLibraries();
    if (flow == Flow::Refresh)
        return library == Library::Example ? all.built.Folder() : all.crowdedBuilt.Folder();
    return library == Library::Example ? all.started->Folder() : all.crowdedStarted->Folder();
}

void RunFlow(Flow flow, AddOnRun& run)
{
    if (flow == Flow::Refresh)
        run.WholeLibraryNotification();
    else
        run.SaveCommand(kSaveAnswers);
}

std::unique_ptr<AddOnRun> StartRun(Flow flow, const LibraryCopy& copy)
{
    auto run = std::make_unique<AddOnRun>(copy.Folder(), flow == Flow::Save ? kPlan : "");
    if (flow == Flow::Save)
        run->WholeLibraryNotification();  // the catalogue as the session's start leaves it
    run->Host().Journal().Clear();
    return run;
}

// What a clean run of a flow does to the library.
struct Reference {
    FolderBytes before;
    FolderBytes after;
    std::map<std::string, std::vector<std::vector<uint8_t>>> written;
};

const Reference& CleanRun(Flow flow, Library library)
{
    static std::map<std::pair<Flow, Library>, Reference> references;
    auto found = references.find({flow, library});
    if (found != references.end())
        return found->second;
    Reference reference;
    LibraryCopy copy(StartFolder(flow, library));
    reference.before = ReadFolder(copy.Folder());
    {
        std::unique_ptr<AddOnRun> run = StartRun(flow, copy);
        RunFlow(flow, *run);
        reference.written = run->Written();
        const std::vector<KV::AlertView> alerts = run->Alerts();
        EXPECT_EQ(alerts.size(), flow == Flow::Save ? 1u : 0u);
        for (const KV::AlertView& alert : alerts)
            EXPECT_EQ(Classify(alert), Alert::Saved);
    }
    reference.after = ReadFolder(copy.Folder());
    EXPECT_NE(reference.after, reference.before) << "the clean run changes the library";
    if (flow == Flow::Save) {
        EXPECT_EQ(reference.after.count(kComponent), 1u);
    }
    return references.emplace(std::make_pair(flow, library), std::move(reference)).first->second;
}

bool IsNewFile(const Reference& reference, const std::string& path)
{
    return reference.before.count(path) == 0;
}

// Whether `bytes` is what the clean run left at `path` at some moment.
bool WrittenByCleanRun(const Reference& reference, const std::string& path, const std::vector<uint8_t>& bytes,
                       const Tolerance& tolerance)
{
    auto images = reference.written.find(path);
    if (images == reference.written.end())
        return false;
    const bool newFile = IsNewFile(reference, path);
    const std::vector<uint8_t> compared = Comparable(bytes, newFile, tolerance.anyVersion);
    return std::any_of(images->second.begin(), images->second.end(), [&](const std::vector<uint8_t>& image) {
        return Comparable(image, newFile, tolerance.anyVersion) == compared;
    });
}

bool SameAsCleanEnd(const Reference& reference, const std::string& path, const FolderBytes& files,
                    const Tolerance& tolerance)
{
    auto have = files.find(path);
    auto want = reference.after.find(path);
    if (have == files.end() || want == reference.after.end())
        return have == files.end() && want == reference.after.end();
    const bool newFile = IsNewFile(reference, path);
    return Comparable(have->second, newFile, tolerance.anyVersion) ==
           Comparable(want->second, newFile, tolerance.anyVersion);
}

// Every file as before or as the clean run wrote it; no file gone, none added that
// the clean run does not write.
void ExpectNoTornOrStrayFiles(const Reference& reference, const FolderBytes& files, const Tolerance& tolerance)
{
    for (const auto& [path, bytes] : reference.before)
        EXPECT_EQ(files.count(path), 1u) << path << " is gone";
    for (const auto& [path, bytes] : files) {
        auto old = reference.before.find(path);
        const bool asBefore = old != reference.before.end() && old->second == bytes;
        const bool mixed = tolerance.mixedSections && old != reference.before.end() &&
                           SectionsFromEither(bytes, old->second, reference.after.at(path));
        EXPECT_TRUE(asBefore || mixed || WrittenByCleanRun(reference, path, bytes, tolerance))
            << path << " is neither as before nor as a clean run writes it";
    }
}

// After a refresh without faults the library is where the clean run left it. A saved
// selection that the save did not turn into a component stays what the host saved,
// and then no collection macro calls it.
void ExpectRecovered(Flow flow, const Reference& reference, const FolderBytes& files, const Tolerance& tolerance)
{
    const bool componentMade = flow == Flow::Refresh || SameAsCleanEnd(reference, kComponent, files, tolerance);
    for (const auto& [path, bytes] : reference.after) {
        if (flow == Flow::Save && path == kComponent)
            continue;
        const bool recovered = componentMade ? SameAsCleanEnd(reference, path, files, tolerance)
                                             : files.count(path) && files.at(path) == reference.before.at(path);
        EXPECT_TRUE(recovered) << path << " is not " << (componentMade ? "as after a clean run" : "as before");
    }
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
    const std::set<Alert> allowed = AllowedAlerts(flow);

    int64_t k = 1;
    for (;; ++k) {
        SCOPED_TRACE("fault at " + std::to_string(k));
        LibraryCopy copy(StartFolder(flow, library));
        std::unique_ptr<AddOnRun> run = StartRun(flow, copy);
        CCollMacroManager& manager = run->Manager();
        const int64_t liveBlocks = KVMemLiveBlocks();

        Arm(fault, run->Host(), k);
        RunFlow(flow, *run);
        const Reached reached = Disarm(fault, run->Host(), k);
        const Tolerance tolerance = ToleranceFor(reached);

        EXPECT_EQ(KVMemLiveBlocks(), liveBlocks) << "blocks or handles left behind";
        EXPECT_FALSE(manager.writingSections);
        EXPECT_FALSE(manager.saveInProgress);
        manager.TakeLibraryModified();
        EXPECT_FALSE(manager.libraryModified);
        EXPECT_EQ(manager.entriesInUse, 0);
        EXPECT_FALSE(manager.rebuildPending);

        const std::vector<KV::AlertView> alerts = run->Alerts();
        EXPECT_LE(alerts.size(), 1u);
        for (const KV::AlertView& alert : alerts) {
            const Alert shown = Classify(alert);
            EXPECT_TRUE(allowed.count(shown)) << "alert: " << alert.largeText.value_or("(none)");
            // Never a success the library does not show (a refused section write
            // counts as done: the next update writes it again).
            if (shown == Alert::Saved && !tolerance.mixedSections) {
                const FolderBytes files = ReadFolder(copy.Folder());
                for (const auto& [path, bytes] : reference.after)
                    EXPECT_TRUE(SameAsCleanEnd(reference, path, files, tolerance)) << path << " after the success note";
            }
        }

        const FolderBytes files = ReadFolder(copy.Folder());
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
        ExpectRecovered(flow, reference, ReadFolder(copy.Folder()), tolerance);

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
// grow.
INSTANTIATE_TEST_SUITE_P(
    Flows, FaultSweep,
    ::testing::Values(Sweep{"RefreshMemory", Flow::Refresh, Fault::Memory, Library::Example},
                      Sweep{"RefreshMemoryFromThenOn", Flow::Refresh, Fault::MemoryFromThenOn, Library::Example},
                      Sweep{"RefreshVectors", Flow::Refresh, Fault::Vectors, Library::Example},
                      Sweep{"RefreshVectorsFromThenOn", Flow::Refresh, Fault::VectorsFromThenOn, Library::Example},
                      Sweep{"RefreshServices", Flow::Refresh, Fault::Service, Library::Example},
                      Sweep{"SaveMemory", Flow::Save, Fault::Memory, Library::Example},
                      Sweep{"SaveMemoryFromThenOn", Flow::Save, Fault::MemoryFromThenOn, Library::Example},
                      Sweep{"SaveVectors", Flow::Save, Fault::Vectors, Library::Crowded},
                      Sweep{"SaveVectorsFromThenOn", Flow::Save, Fault::VectorsFromThenOn, Library::Crowded},
                      Sweep{"SaveServices", Flow::Save, Fault::Service, Library::Example}),
    [](const ::testing::TestParamInfo<Sweep>& param) { return std::string(param.param.name); });

} // namespace
} // namespace robustness
