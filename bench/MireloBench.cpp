// mirelo_bench: the add-on's work on large libraries beside the host's own, measured
// in one run and printed as a table.
//
//     mirelo_bench [--sizes 1000,10000,100000] [--repeat 5] [--dir /tmp] [--keep]
//
// For each size it writes a synthetic library into a fresh folder below --dir, loads
// it into the host stand-in, starts the add-on in-process and measures: the host's
// library load, the first whole-library refresh (it rewrites every collection macro),
// the unchanged one (it writes nothing), a single-part refresh, and one save command.
// Times are the best of --repeat runs (the first refresh runs once); the repeated
// steps take the sizes in turn. The timing targets
// are reported; the exit code is non-zero when a step fails or an unchanged refresh
// writes a library part.
#include <fcntl.h>
#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "AddOnInProcess.h"
#include "HeapCounter.h"
#include "LibraryGenerator.h"
#include "korvan/sdk/FourCC.h"
#include "kvhost/services/Host.h"
#include "kvplatform/Debug.h"
#include "kvplatform/DG.h"

namespace fs = std::filesystem;
using namespace mirelo::bench;

namespace {

struct Options {
    std::vector<int32_t> sizes{1000, 10000, 100000};
    int repeat = 5;
    std::string dir = "/tmp";
    bool keep = false;
};

// One step at one size.
struct Step {
    double ms = 0;          // the best run
    double cpuMs = 0;       // the process's CPU time in the run with the least
    int64_t calls = 0;      // host service calls of one run (the most of any run)
    int64_t writes = 0;     // library part files written by one run (the most of any run)
    int64_t peakBytes = 0;  // heap above what was held when the step began (the most of any run)
    int64_t sectionWrites = 0;

    void Take(double runMs, double runCpuMs, int64_t runCalls, int64_t runWrites, int64_t runPeak,
              int64_t runSections, bool first)
    {
        ms = first ? runMs : std::min(ms, runMs);
        cpuMs = first ? runCpuMs : std::min(cpuMs, runCpuMs);
        calls = std::max(calls, runCalls);
        writes = std::max(writes, runWrites);
        peakBytes = std::max(peakBytes, runPeak);
        sectionWrites = std::max(sectionWrites, runSections);
    }
};

struct SizeResult {
    int32_t size = 0;
    GeneratedLibrary library;
    double generateMs = 0;
    int64_t libraryBytes = 0;  // heap that the loaded library holds
    int32_t entries = 0;       // catalogue entries after the first refresh
    int32_t members = 0;
    int32_t largeMembers = 0;
    Step load, first, unchanged, single, save;
    std::vector<std::string> failures;
};

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double CpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Runs `body` once, counting what the host saw.
void Measure(kvhost::Host& host, Step& step, bool first, const std::function<void()>& body)
{
    const int64_t calls = host.Services().CallCount();
    const int64_t sections = host.Services().CallCount(kvsdk::kSlotUpdateLibPartSection);
    const size_t writes = host.Journal().writes.size();
    // The host's journal of section reads is the transcript's, which the benchmark does
    // not print: emptied, it keeps its room, so that its growth does not land in
    // whichever later step happens to double it.
    host.Journal().sectionReads.clear();
    heap::ResetPeak();
    const int64_t held = heap::InUse();
    const double cpu = CpuMs();
    const auto start = std::chrono::steady_clock::now();
    body();
    const double ms = Since(start);
    step.Take(ms, CpuMs() - cpu, host.Services().CallCount() - calls, int64_t(host.Journal().writes.size() - writes),
              heap::Peak() - held, host.Services().CallCount(kvsdk::kSlotUpdateLibPartSection) - sections, first);
}

std::string MakeFolder(const std::string& dir, int32_t size)
{
    std::string pattern = (fs::path(dir) / ("mirelo-bench-" + std::to_string(size) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a folder from " + pattern);
    return pattern;
}

// Puts the folder's file system to disk, so that no write-back of the generated files
// runs under the measured steps.
void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::syncfs(fd) != 0)
        std::fprintf(stderr, "mirelo_bench: cannot put %s to disk: %s\n", folder.c_str(), std::strerror(errno));
    if (fd >= 0)
        ::close(fd);
}

bool SavedNote(const std::vector<KV::UiEvent>& events)
{
    return !events.empty() && events.back().kind == KV::UiEvent::Alert && events.back().alert.kind == kDGAlertNote &&
           events.back().alert.largeText && events.back().alert.largeText->find("Das neue eigene Objekt") == 0;
}

std::string Grouped(int64_t value)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

// One size's library: its folder, the host that has it loaded, what was measured.
struct SizeRun {
    SizeResult result;
    std::string folder;
    std::unique_ptr<kvhost::Host> host;
    int32_t sample = 0;  // the component of the single-part refresh
};

void Generate(SizeRun& run, int32_t size, const Options& options)
{
    run.result.size = size;
    run.folder = MakeFolder(options.dir, size);
    const auto start = std::chrono::steady_clock::now();
    run.result.library = GenerateLibrary(run.folder, size);
    SyncFolder(run.folder);
    run.result.generateMs = Since(start);
}

void Load(SizeRun& run, bool first)
{
    run.host.reset();  // the last run's library goes before the next one loads
    run.host = std::make_unique<kvhost::Host>();
    const int64_t held = heap::InUse();
    Measure(*run.host, run.result.load, first, [&] { kvtest::LoadLibraryFolder(*run.host, run.folder); });
    run.result.libraryBytes = heap::InUse() - held;
}

// The first whole-library refresh, and what it catalogued.
void FirstRefresh(SizeRun& run)
{
    SizeResult& result = run.result;
    const GeneratedLibrary& library = result.library;
    kvhost::Host& host = *run.host;
    kvtest::AddTemplate(host);
    AddOnInProcess addOn(host);
    Measure(host, result.first, true, [&] { host.NotifyWholeLibrary(); });
    result.entries = addOn.ContainerCount();
    result.members = addOn.MemberCount();
    result.largeMembers = addOn.MemberCount(library.largeContainer);
    if (result.entries != library.containers)
        result.failures.push_back("the catalogue has " + std::to_string(result.entries) + " entries, not " +
                                  std::to_string(library.containers));
    if (result.members != library.components - library.duplicateNames)
        result.failures.push_back("the catalogue has " + std::to_string(result.members) + " members, not " +
                                  std::to_string(library.components - library.duplicateNames));
    if (result.first.sectionWrites < library.collMacros)
        result.failures.push_back("the first refresh wrote " + std::to_string(result.first.sectionWrites) +
                                  " sections for " + std::to_string(library.collMacros) + " collection macros");
    run.sample = host.Library().FindByFileName(library.sampleComponent);
    if (run.sample == 0)
        throw std::runtime_error("the library lacks " + library.sampleComponent);
}

// One run of the refreshes that find the library as the first one left it: the add-on
// starts, the host's start-up notification rebuilds its catalogue, one part changes.
void UnchangedRefreshes(SizeRun& run, bool first)
{
    kvhost::Host& host = *run.host;
    AddOnInProcess addOn(host);
    Measure(host, run.result.unchanged, first, [&] { host.NotifyWholeLibrary(); });
    Measure(host, run.result.single, first, [&] { host.NotifyPart(run.sample); });
}

void SaveCommands(SizeRun& run, const Options& options)
{
    kvhost::Host& host = *run.host;
    AddOnInProcess addOn(host);
    host.NotifyWholeLibrary();
    for (int r = 0; r < options.repeat; ++r) {
        const std::string name = "Bench-Neu-" + std::to_string(r + 1) + ".qbm";
        std::vector<KV::UiEvent> seen;
        Measure(host, run.result.save, r == 0,
                [&] { seen = addOn.SaveSelection(run.result.library.largeContainer, name); });
        if (!SavedNote(seen))
            run.result.failures.push_back("the save command did not report " + name + " saved");
    }
}

// Every size is generated first; then the loads and the unchanged refreshes run in
// rounds that take each size in turn, so that whatever else the machine does at a time
// weighs on all sizes alike; the steps that change the library run once per size.
std::vector<SizeResult> RunAll(const Options& options)
{
    std::vector<SizeRun> runs(options.sizes.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        std::fprintf(stderr, "mirelo_bench: generating %s parts\n", Grouped(options.sizes[i]).c_str());
        Generate(runs[i], options.sizes[i], options);
    }
    std::fprintf(stderr, "mirelo_bench: loading\n");
    for (int r = 0; r < options.repeat; ++r)
        for (SizeRun& run : runs)
            Load(run, r == 0);
    std::fprintf(stderr, "mirelo_bench: refreshing\n");
    for (SizeRun& run : runs)
        FirstRefresh(run);
    for (int r = 0; r < options.repeat; ++r)
        for (SizeRun& run : runs)
            UnchangedRefreshes(run, r == 0);
    std::vector<SizeResult> results;
    for (SizeRun& run : runs) {
        SizeResult& result = run.result;
        if (result.unchanged.writes != 0 || result.unchanged.sectionWrites != 0)
            result.failures.push_back("the unchanged refresh wrote " + std::to_string(result.unchanged.writes) +
                                      " library parts");
        if (result.single.writes != 0)
            result.failures.push_back("the single-part refresh of an unchanged member wrote " +
                                      std::to_string(result.single.writes) + " library parts");
        std::fprintf(stderr, "mirelo_bench: saving in %s parts\n", Grouped(result.size).c_str());
        SaveCommands(run, options);
        run.host.reset();
        if (!options.keep)
            fs::remove_all(run.folder);
        results.push_back(std::move(result));
    }
    return results;
}

// ---- the table ----------------------------------------------------------------------

std::string Millis(double ms)
{
    char text[32];
    std::snprintf(text, sizeof text, ms < 10 ? "%.2f" : ms < 100 ? "%.1f" : "%.0f", ms);
    return text;
}

std::string KiB(int64_t bytes)
{
    return Grouped((bytes + 512) / 1024);
}

class Table {
public:
    explicit Table(const std::vector<SizeResult>& results) : results_(results) {}

    void Heading(const std::string& title) { std::printf("| **%s** |%s\n", title.c_str(), Blank().c_str()); }
    void Row(const std::string& label, const std::function<std::string(const SizeResult&)>& cell)
    {
        std::string line = "| " + label + " |";
        for (const SizeResult& result : results_)
            line += " " + cell(result) + " |";
        std::printf("%s\n", line.c_str());
    }
    void Header()
    {
        std::string line = "| library parts |";
        std::string rule = "|---|";
        for (const SizeResult& result : results_) {
            line += " " + Grouped(result.size) + " |";
            rule += "---:|";
        }
        std::printf("%s\n%s\n", line.c_str(), rule.c_str());
    }

private:
    std::string Blank() const
    {
        std::string cells;
        for (size_t i = 0; i < results_.size(); ++i)
            cells += " |";
        return cells;
    }
    const std::vector<SizeResult>& results_;
};

int64_t Scale(const SizeResult& result)
{
    return int64_t(result.library.containers) + result.library.components + result.library.collMacros;
}

double PerScale(const Step& step, const SizeResult& result)
{
    return double(step.calls) / double(Scale(result));
}

std::string Ratio(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

void PrintTable(const std::vector<SizeResult>& results)
{
    Table table(results);
    table.Header();
    table.Heading("the library");
    table.Row("container subtypes (N/100)", [](const SizeResult& r) { return Grouped(r.library.containers); });
    table.Row("collection macros (shared by 2 subtypes)", [](const SizeResult& r) {
        return Grouped(r.library.collMacros) + " (" + Grouped(r.library.sharedCollMacros) + ")";
    });
    table.Row("with a call template", [](const SizeResult& r) { return Grouped(r.library.withTemplate); });
    table.Row("components (N/5; repeated file names)", [](const SizeResult& r) {
        return Grouped(r.library.components) + " (" + Grouped(r.library.duplicateNames) + ")";
    });
    table.Row("members of the largest collection", [](const SizeResult& r) { return Grouped(r.largeMembers); });
    table.Row("ordinary parts", [](const SizeResult& r) { return Grouped(r.library.ordinary); });
    table.Row("heap held by the loaded library (KiB)", [](const SizeResult& r) { return KiB(r.libraryBytes); });
    table.Row("generating the files and putting them to disk (ms)", [](const SizeResult& r) { return Millis(r.generateMs); });

    struct Named {
        const char* label;
        Step SizeResult::*step;
    };
    const Named steps[] = {
        {"host: library load", &SizeResult::load},
        {"first whole-library refresh", &SizeResult::first},
        {"unchanged whole-library refresh", &SizeResult::unchanged},
        {"single-part refresh", &SizeResult::single},
        {"save command", &SizeResult::save},
    };
    table.Heading("time (ms, best run)");
    for (const Named& s : steps)
        table.Row(s.label, [&](const SizeResult& r) { return Millis((r.*s.step).ms); });
    table.Heading("CPU time (ms, best run; the rest is waiting for the disk)");
    for (const Named& s : steps)
        table.Row(s.label, [&](const SizeResult& r) { return Millis((r.*s.step).cpuMs); });
    table.Heading("host service calls");
    for (const Named& s : steps)
        if (s.step != &SizeResult::load)
            table.Row(s.label, [&](const SizeResult& r) { return Grouped((r.*s.step).calls); });
    table.Heading("calls / (subtypes + components + macros)");
    for (const Named& s : steps)
        if (s.step != &SizeResult::load && s.step != &SizeResult::save)
            table.Row(s.label, [&](const SizeResult& r) { return Ratio(PerScale(r.*s.step, r)); });
    table.Heading("library parts written (section updates)");
    for (const Named& s : steps)
        if (s.step != &SizeResult::load)
            table.Row(s.label, [&](const SizeResult& r) {
                return Grouped((r.*s.step).writes) + " (" + Grouped((r.*s.step).sectionWrites) + ")";
            });
    table.Heading("heap peak above the loaded library (KiB)");
    for (const Named& s : steps)
        if (s.step != &SizeResult::load)
            table.Row(s.label, [&](const SizeResult& r) { return KiB((r.*s.step).peakBytes); });
}

// ---- the targets --------------------------------------------------------------------

constexpr double kUnchangedShareOfLoad = 0.05;
constexpr double kGrowthPerTenfold = 11.0;
constexpr int32_t kGrowthTargetFrom = 10000;

const char* Verdict(bool holds) { return holds ? "holds" : "DOES NOT HOLD"; }

// Prints each target with its figure and whether it holds.
void PrintTargets(const std::vector<SizeResult>& results)
{
    std::printf("\nTargets\n");
    const SizeResult& largest = *std::max_element(
        results.begin(), results.end(), [](const SizeResult& a, const SizeResult& b) { return a.size < b.size; });
    const double share = largest.unchanged.ms / largest.load.ms;
    std::printf("- unchanged refresh of %s parts: %.2f %% of the host's library load (at most %.0f %%): %s\n",
                Grouped(largest.size).c_str(), share * 100, kUnchangedShareOfLoad * 100,
                Verdict(share <= kUnchangedShareOfLoad));

    for (size_t i = 1; i < results.size(); ++i) {
        const SizeResult& small = results[i - 1];
        const SizeResult& big = results[i];
        if (big.size != small.size * 10)
            continue;
        std::string growth;
        bool holds = true;
        const std::pair<const char*, Step SizeResult::*> steps[] = {
            {"load", &SizeResult::load},
            {"first refresh", &SizeResult::first},
            {"unchanged refresh", &SizeResult::unchanged},
            {"single-part refresh", &SizeResult::single},
            {"save", &SizeResult::save},
        };
        for (const auto& [name, step] : steps) {
            const double factor = (big.*step).ms / (small.*step).ms;
            holds = holds && factor <= kGrowthPerTenfold;
            char text[64];
            std::snprintf(text, sizeof text, "%s%s %.1fx", growth.empty() ? "" : ", ", name, factor);
            growth += text;
        }
        // The target is set for large libraries; below them the steps take too little to
        // scale (a small library lives in the caches).
        if (small.size >= kGrowthTargetFrom)
            std::printf("- growth from %s to %s parts: %s (each at most %.0fx): %s\n", Grouped(small.size).c_str(),
                        Grouped(big.size).c_str(), growth.c_str(), kGrowthPerTenfold, Verdict(holds));
        else
            std::printf("- growth from %s to %s parts, for comparison: %s\n", Grouped(small.size).c_str(),
                        Grouped(big.size).c_str(), growth.c_str());
    }

    double constant = 0;
    for (const SizeResult& r : results)
        for (const Step* step : {&r.first, &r.unchanged, &r.single})
            constant = std::max(constant, PerScale(*step, r));
    std::printf("- host service calls of a refresh: at most %.2f x (container subtypes + components + "
                "collection macros) at every size\n",
                constant);

    bool noWrite = true;
    for (const SizeResult& r : results)
        noWrite = noWrite && r.unchanged.writes == 0 && r.unchanged.sectionWrites == 0;
    std::printf("- the unchanged refresh writes nothing, at every size: %s\n", Verdict(noWrite));
}

std::string FirstLine(const std::string& path, const std::string& key)
{
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, key.size(), key) == 0) {
            const size_t colon = line.find(':');
            return colon == std::string::npos ? line : line.substr(colon + 2);
        }
    return "unknown";
}

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

void PrintMachine(const Options& options, const std::string& loadBefore, int core)
{
    utsname name{};
    uname(&name);
    std::printf("mirelo_bench: the add-on's core in-process against the host stand-in, %d run(s) per step\n",
                options.repeat);
    std::printf("machine: %s, %u cores, %s %s %s; library files in %s\n", FirstLine("/proc/cpuinfo", "model name").c_str(),
                std::thread::hardware_concurrency(), name.sysname, name.release, name.machine, options.dir.c_str());
    std::printf("run on core %d; load average (1, 5, 15 min): %s before, %s after\n\n", core, loadBefore.c_str(),
                LoadAverage().c_str());
}

// Keeps the run on the core it started on, so that every step is measured on the same
// one. Returns that core, or -1 when the run may move.
int StayOnThisCore()
{
    const int core = sched_getcpu();
    if (core < 0)
        return -1;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0 ? core : -1;
}

Options ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--sizes" && hasValue) {
            options.sizes.clear();
            std::stringstream list(argv[++i]);
            for (std::string item; std::getline(list, item, ',');)
                options.sizes.push_back(std::stoi(item));
        } else if (arg == "--repeat" && hasValue) {
            options.repeat = std::max(1, std::stoi(argv[++i]));
        } else if (arg == "--dir" && hasValue) {
            options.dir = argv[++i];
        } else if (arg == "--keep") {
            options.keep = true;
        } else {
            throw std::invalid_argument("usage: mirelo_bench [--sizes 1000,10000,100000] [--repeat 5] "
                                        "[--dir /tmp] [--keep]");
        }
    }
    std::sort(options.sizes.begin(), options.sizes.end());
    if (options.sizes.empty() || options.sizes.front() < 1)
        throw std::invalid_argument("mirelo_bench: sizes are positive numbers of parts");
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const Options options = ParseOptions(argc, argv);
        const std::string loadBefore = LoadAverage();
        const int core = StayOnThisCore();
        // As in a session without --debug: the add-on's debug lines (the generated
        // library repeats file names on purpose) are made and dropped.
        DBDropAll();
        const std::vector<SizeResult> results = RunAll(options);
        PrintMachine(options, loadBefore, core);
        PrintTable(results);
        PrintTargets(results);
        bool failed = false;
        for (const SizeResult& r : results)
            for (const std::string& failure : r.failures) {
                std::printf("FAILED at %s parts: %s\n", Grouped(r.size).c_str(), failure.c_str());
                failed = true;
            }
        return failed ? 1 : 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}
