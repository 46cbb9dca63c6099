// A crash between a write's temporary file and its rename, at every write of the two
// flows in turn: the flow runs in a child process that dies right there. Loading the
// library again finds it exactly as the clean run had it before that write (the old
// file whole, the earlier writes in place) and no temporary file left behind. After
// an interrupted refresh, the add-on's refresh at that start brings the library to where
// the clean run ends. (A fresh load orders a saved component among the other parts by
// its path, so after an interrupted save the collection macro lists it elsewhere; the
// fault sweep checks that flow's recovery.) Where the system cannot copy a process, the
// tests skip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "ChildProcess.h"
#include "ExampleFlows.h"
#include "kvhost/part/LibPartFile.h"
#include "kvhost/system/TestHooks.h"
#include "kvhost/services/Host.h"

namespace robustness {
namespace {

constexpr int kDied = 17;       // the child ended itself at the chosen write
constexpr int kCompleted = 18;  // the flow made fewer writes than that
constexpr char kNoFork[] = "needs fork: the flow must crash in a copy of this process";

// Runs the flow on `copy` in a child process that ends itself, without any clean-up,
// once the temporary file of its k-th write is in place. False when the flow
// completed first.
bool DiesAtWrite(Flow flow, const kvtest::TestLibrary& copy, size_t k)
{
    std::cout.flush();
    const long child = kvtest::StartChild([&] {
        size_t writes = 0;
        std::unique_ptr<AddOnRun> run = StartRun(flow, copy);
        kvhost::SetBeforeRenameHook([&](const std::string&) {
            if (++writes == k)
                std::_Exit(kDied);
        });
        RunFlow(flow, *run);
        return kCompleted;
    });
    kvtest::ChildEnd end;
    EXPECT_TRUE(kvtest::WaitForChild(child, &end));
    EXPECT_TRUE(end.exited) << "the child crashed by itself";
    return end.exited && end.code == kDied;
}

size_t TemporaryFiles(const FolderBytes& files)
{
    size_t count = 0;
    for (const auto& [path, bytes] : files)
        count += path.find(".qbm.tmp-") != std::string::npos;
    return count;
}

struct Crash {
    const char* name;
    Flow flow;
    Library library;
};

void PrintTo(const Crash& crash, std::ostream* out)
{
    *out << crash.name;
}

class TornWrite : public ::testing::TestWithParam<Crash> {};

TEST_P(TornWrite, LeavesTheOldFileWholeAndNoTemporaryOnceTheLibraryIsLoadedAgain)
{
    if (!kvtest::CanFork())
        GTEST_SKIP() << kNoFork;
    const Flow flow = GetParam().flow;
    const Library library = GetParam().library;
    const Reference& reference = CleanRun(flow, library);
    size_t k = 1;
    for (;; ++k) {
        SCOPED_TRACE("crash at write " + std::to_string(k));
        kvtest::TestLibrary copy(kvtest::CopyOf{StartFolder(flow, library)});
        if (!DiesAtWrite(flow, copy, k))
            break;
        EXPECT_EQ(TemporaryFiles(copy.Files()), 1u) << "the crash left no temporary file";

        kvhost::Host restarted;
        const std::vector<std::string> problems = restarted.LoadLibraryFolders({copy.Folder()});
        EXPECT_TRUE(problems.empty()) << problems.front();
        EXPECT_TRUE(SameFiles(reference, copy.Files(), AfterWrites(reference, k - 1)))
            << "the library is not as the clean run had it before its write " << k;
        if (flow == Flow::Refresh) {
            {
                AddOnRun started(copy.Folder(), "");
                started.WholeLibraryNotification();
            }
            ExpectRecovered(flow, reference, copy.Files(), Tolerance{});
        }
        if (::testing::Test::HasFailure())
            break;
    }
    EXPECT_EQ(k - 1, reference.written.size()) << "not every write of the flow was interrupted";
    std::cout << "[ crashed  ] at each of " << k - 1 << " writes" << std::endl;
}

// The lamps' collection macro is written without components, with its master script,
// which the next refresh compares, last.
INSTANTIATE_TEST_SUITE_P(Flows, TornWrite,
                         ::testing::Values(Crash{"Refresh", Flow::Refresh, Library::Example},
                                           Crash{"Save", Flow::Save, Library::Example},
                                           Crash{"RefreshWithAnEmptyMacro", Flow::Refresh, Library::WithEmptyMacro}),
                         [](const ::testing::TestParamInfo<Crash>& param) { return std::string(param.param.name); });

// The loader removes only what an interrupted write of the host left: a temporary of
// a part file whose process is gone. Another process's write in progress, and files
// that merely look alike, stay.
TEST(LeftoverTemporaries, OnlyThoseOfAPartFileWhoseWriterIsGoneAreRemoved)
{
    if (!kvtest::CanFork())
        GTEST_SKIP() << kNoFork << " (a process id that has ended)";
    kvtest::TestLibrary copy(kvtest::CopyOf{StartFolder(Flow::Refresh, Library::Example)});
    const std::string dead = kvtest::EndedProcessId();
    const std::string alive = kvtest::ParentProcessId();
    const std::vector<std::pair<std::string, bool>> files = {
        {"Regale/Regale-Sammlung.qbm.tmp-" + dead + "-12345", true},
        {"Leuchten/Stehlampe.QBM.tmp-" + dead + "-1", true},
        {"Regale/Regale-Sammlung.qbm.tmp-" + alive + "-12345", false},  // being written right now
        {"Notizen.txt.tmp-" + dead + "-1", false},                      // not beside a part file
        {"Regale/Regal.qbm.tmp-" + dead, false},
        {"Regale/Regal.qbm.tmp-x" + dead + "-1", false},
    };
    for (const auto& [path, removed] : files)
        std::ofstream(copy.Folder() + "/" + path) << "half a part";

    kvhost::Host host;
    EXPECT_TRUE(host.LoadLibraryFolders({copy.Folder()}).empty());
    for (const auto& [path, removed] : files)
        EXPECT_EQ(std::filesystem::exists(copy.Folder() + "/" + path), !removed) << path;
}

} // namespace
} // namespace robustness
