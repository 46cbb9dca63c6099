// The add-on's allocation failures, through the built module in the real host: one
// whole session (load, start, the whole-library refresh, stop) of a small library per
// fault position, with the add-on's k-th allocation failing, for k = 1, 2, ... until a
// session asks for fewer; and so a session that saves a component and replaces one. On Windows the host's loader fails it under a test-only
// variable (korvan/host/src/system/AllocationFaults.h), on ELF systems a preloaded
// library (preload/AllocationFaults_elf.cpp); both count from the module's start-up on.
//
// Every session ends as documented: the host's normal end, or the start refused with a
// message (never a module that the system's loader could not start); the library's
// files stay whole (each as before or as a clean session writes it), and a clean
// session after it leaves the bytes of an uninterrupted one. A save under the fault
// ends in the add-on's alerts, never in a crashed host, and loses no component. On Windows the sweep runs
// in a host process that has the shared GCC runtime loaded and in one that has none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "Environment.h"
#include "FixtureLibrary.h"
#include "KorvanProcess.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SWEEP_UNDER_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SWEEP_UNDER_SANITIZER 1
#endif

namespace {

using e2e::FixtureLibrary;
using e2e::KorvanResult;
using e2e::SetVariable;
using e2e::Snapshot;

constexpr char kFailAt[] = "KORVAN_TEST_FAIL_ADDON_ALLOCATION";
constexpr char kCounted[] = "test: add-on allocations: ";

const char kKitchenMacro[] = "Kuechen/Unterschrank-Sammlung.qbm";
const char kKitchenContainer[] = "Kuechen/Unterschrank-Container.qbm";
const char kNewComponent[] = "Neu/Eckschrank.qbm";
const char kReplacedComponent[] = "Kuechen/Spülenschrank.qbm";

// The kitchen plan's selection saved as a new cabinet, then over an old one.
const char kSavingScript[] = "answer select Unterschrank-Container\nanswer click Auswählen\n"
                             "answer name Neu/Eckschrank\nanswer button 1\nmenu\n"
                             "answer select Unterschrank-Container\nanswer click Auswählen\n"
                             "answer name Kuechen/Spülenschrank\nanswer button Ja\nmenu\n";

// The session's arguments after `run`: the start-up refresh alone, or with the saves.
std::vector<std::string> SessionArgs(const FixtureLibrary& library, bool saving)
{
    std::vector<std::string> args = {"run", "--addon", e2e::kAddOn, "--library", library.Folder()};
    if (saving) {
        const std::string script = library.Work() + "/saves.txt";
        std::ofstream(script, std::ios::binary) << kSavingScript;
        args.insert(args.end(), {"--plan", e2e::kDataDir + "/Kueche.plan", "--script", script});
    }
    return args;
}

KorvanResult Session(const std::string& host, const FixtureLibrary& library, bool saving = false)
{
    return e2e::RunKorvan(SessionArgs(library, saving), library.Work(), host);
}

// The session under the fault, with the variables that arm it set for its run only.
KorvanResult FaultedSession(const std::string& host, const FixtureLibrary& library, long long k,
                            bool saving = false)
{
    SetVariable(kFailAt, std::to_string(k));
#ifdef ALLOCATION_FAULTS_PRELOAD
    SetVariable("LD_PRELOAD", ALLOCATION_FAULTS_PRELOAD);
#endif
    KorvanResult result = Session(host, library, saving);
#ifdef ALLOCATION_FAULTS_PRELOAD
    SetVariable("LD_PRELOAD", "");
#endif
    SetVariable(kFailAt, "");
    return result;
}

// How many allocations the add-on asked for, from the counter's line; -1 without one.
long long Counted(const std::string& errors)
{
    const size_t at = errors.find(kCounted);
    return at == std::string::npos ? -1 : std::atoll(errors.c_str() + at + sizeof kCounted - 1);
}

struct Host {
    const char* name;
    std::string program;
};

void PrintTo(const Host& host, std::ostream* out)
{
    *out << host.name;
}

std::string NameOf(const ::testing::TestParamInfo<Host>& host)
{
    return host.param.name;
}

class AllocationSweep : public ::testing::TestWithParam<Host> {};

TEST_P(AllocationSweep, EverySessionEndsQuietlyKeepsTheLibraryWholeAndLosesNothing)
{
    const std::string& host = GetParam().program;
#ifdef SWEEP_UNDER_SANITIZER
    GTEST_SKIP() << "the sanitizer's allocator cannot be interposed by a preloaded library";
#endif
    const FixtureLibrary pristine("zwei-typen");
    ASSERT_EQ(pristine.BuildFault(), "");
    const Snapshot before = pristine.Files();
    const FixtureLibrary reference(FixtureLibrary::CopyOf{pristine});
    ASSERT_EQ(reference.BuildFault(), "");
    const KorvanResult clean = Session(host, reference);
    ASSERT_EQ(clean.status, 0) << clean.errors;
    const Snapshot after = reference.Files();
    ASSERT_NE(after, before) << "the session wrote nothing: the sweep would show nothing";

    long long k = 1;
    long long refused = 0;
    for (;; ++k) {
        SCOPED_TRACE("allocation " + std::to_string(k) + " fails");
        FixtureLibrary library(FixtureLibrary::CopyOf{pristine});
        ASSERT_EQ(library.BuildFault(), "");
        const KorvanResult run = FaultedSession(host, library, k);
        const long long counted = Counted(run.errors);
        ASSERT_GE(counted, 0) << "the session ended before it counted: status " << run.status << "\n"
                              << run.errors;
        // The host's own end, or a refusal it explains.
        EXPECT_TRUE(run.status == 0 || run.status == 1) << "status " << run.status << "\n" << run.errors;
        if (run.status == 1) {
            ++refused;
            EXPECT_NE(run.errors.find("korvan run: "), std::string::npos) << run.errors;
            // The module's start-up never refuses its load: a refused one failed inside it.
            EXPECT_EQ(run.errors.find("not a loadable module"), std::string::npos) << run.errors;
        }
        const Snapshot files = library.Files();
        ASSERT_EQ(files.size(), before.size());
        for (const auto& [path, bytes] : files) {
            const bool whole = (before.count(path) && bytes == before.at(path)) ||
                               (after.count(path) && bytes == after.at(path));
            EXPECT_TRUE(whole) << path << " is neither as before nor as a clean session wrote it";
        }
        const KorvanResult recovery = Session(host, library);
        EXPECT_EQ(recovery.status, 0) << recovery.errors;
        EXPECT_TRUE(library.Files() == after) << "a clean session after the fault did not reach the clean end";
        if (counted < k || ::testing::Test::HasFatalFailure())
            break;
    }
    std::cout << "[ swept    ] " << GetParam().name << ": " << k - 1 << " allocations of the add-on, " << refused
              << " of them refused the start" << std::endl;
    EXPECT_GT(k, 1) << "the add-on made no allocation";
}

// Whether the part file at `relative` is a component of the kitchen's container type.
bool IsKitchenComponent(const FixtureLibrary& library, const std::string& relative)
{
    const std::optional<kvhost::UnID> parent = library.Part(relative).ParentUnID();
    return parent && *parent == library.Part(kKitchenContainer).unID;
}

TEST_P(AllocationSweep, ASessionThatSavesAComponentAndReplacesOneEndsInTheAddOnsAlertsAndLosesNoComponent)
{
    const std::string& host = GetParam().program;
#ifdef SWEEP_UNDER_SANITIZER
    GTEST_SKIP() << "the sanitizer's allocator cannot be interposed by a preloaded library";
#endif
    const FixtureLibrary pristine("zwei-typen");
    ASSERT_EQ(pristine.BuildFault(), "");
    const Snapshot before = pristine.Files();
    {
        const FixtureLibrary reference(FixtureLibrary::CopyOf{pristine});
        ASSERT_EQ(reference.BuildFault(), "");
        const KorvanResult clean = Session(host, reference, true);
        ASSERT_EQ(clean.status, 0) << clean.errors;
        ASSERT_TRUE(IsKitchenComponent(reference, kNewComponent)) << "the clean session saved nothing";
        ASSERT_NE(reference.Files().at(kReplacedComponent), before.at(kReplacedComponent))
            << "the clean session replaced nothing";
    }
    // The saves write these; every other file stays as it was.
    const std::set<std::string> saved = {kKitchenMacro, "Regale/Regal-Sammlung.qbm", kNewComponent,
                                         kReplacedComponent};

    long long k = 1;
    for (;; ++k) {
        SCOPED_TRACE("allocation " + std::to_string(k) + " fails");
        FixtureLibrary library(FixtureLibrary::CopyOf{pristine});
        ASSERT_EQ(library.BuildFault(), "");
        const KorvanResult run = FaultedSession(host, library, k, true);
        const long long counted = Counted(run.errors);
        ASSERT_GE(counted, 0) << "the session ended before it counted: status " << run.status << "\n"
                              << run.errors;
        // The host's own end, a refusal it explains, or answers of the script that an
        // alert of the add-on in place of another left over.
        EXPECT_TRUE(run.status == 0 || run.status == 1 || run.status == 3)
            << "status " << run.status << "\n" << run.errors;

        const Snapshot afterFault = library.Files();
        for (const auto& [path, bytes] : afterFault) {
            if (!saved.count(path))
                EXPECT_TRUE(before.count(path) && bytes == before.at(path)) << path << " changed";
            else if (path.size() > 4 && path.compare(path.size() - 4, 4, ".qbm") == 0)
                library.Part(path);  // whole: it reads as a part
        }
        // The old component stays, or a component replaces it: never the plain part
        // that the host saved in its place, which no macro calls.
        EXPECT_TRUE(afterFault.at(kReplacedComponent) == before.at(kReplacedComponent) ||
                    IsKitchenComponent(library, kReplacedComponent));

        // A clean session after it calls every component the library holds.
        const KorvanResult recovery = Session(host, library);
        EXPECT_EQ(recovery.status, 0) << recovery.errors;
        std::vector<std::string> components = {"Auszugschrank", "Spülenschrank"};
        if (library.Files().count(kNewComponent) && IsKitchenComponent(library, kNewComponent))
            components.push_back("Eckschrank");
        e2e::ExpectMembers(library, kKitchenMacro, components);
        if (counted < k || ::testing::Test::HasFatalFailure())
            break;
    }
    std::cout << "[ swept    ] " << GetParam().name << ": " << k - 1 << " allocations of the add-on" << std::endl;
    EXPECT_GT(k, 1) << "the add-on made no allocation";
}

#ifdef KORVAN_OWN_RUNTIME_FILE
INSTANTIATE_TEST_SUITE_P(Hosts, AllocationSweep,
                         ::testing::Values(Host{"SharedGccRuntimeLoaded", e2e::kKorvan},
                                           Host{"NoSharedGccRuntime", KORVAN_OWN_RUNTIME_FILE}),
                         NameOf);
#else
INSTANTIATE_TEST_SUITE_P(Hosts, AllocationSweep, ::testing::Values(Host{"Korvan", e2e::kKorvan}),
                         NameOf);
#endif

} // namespace
