// `korvan run --dry-run`: a whole session whose writes stay in memory, judged by the
// library folder (every name, byte and time as before) and by its report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "FileContents.h"
#include "FixtureLibrary.h"
#include "JsonSchemaCheck.h"
#include "KorvanProcess.h"

namespace {

namespace fs = std::filesystem;
using e2e::FixtureLibrary;
using e2e::KorvanResult;
using kvtest::FileContents;

const std::string kSource = MIRELO_SOURCE_DIR;

// Every file and folder below `folder` and the folder itself: its bytes (none for a
// folder) and its modification time.
struct Entry {
    std::string bytes;
    fs::file_time_type time;
    bool operator==(const Entry&) const = default;
};
std::map<std::string, Entry> Tree(const std::string& folder)
{
    std::map<std::string, Entry> tree;
    tree["."] = {std::string(), fs::last_write_time(folder)};
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string bytes = entry.is_regular_file() ? FileContents(entry.path()) : std::string();
        tree[fs::relative(entry.path(), folder).generic_string()] = {bytes, entry.last_write_time()};
    }
    return tree;
}

// The report's JSON against the schema in docs/.
void ExpectValidJson(const std::string& path)
{
    const std::vector<std::string> faults =
        testsupport::JsonSchemaFaults(FileContents(path), FileContents(kSource + "/docs/dry-run-report.schema.json"));
    std::string all;
    for (const std::string& fault : faults)
        all += fault + "\n";
    EXPECT_EQ(all, "") << FileContents(path);
}

class DryRun : public testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(e2e::kKorvan) || !fs::exists(e2e::kAddOn))
            GTEST_SKIP() << "korvan or the add-on is not built";
    }
    static std::vector<std::string> Args(const FixtureLibrary& library, std::vector<std::string> more)
    {
        std::vector<std::string> args = {"run", "--addon", e2e::kAddOn, "--library", library.Folder(), "--dry-run"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
};

TEST_F(DryRun, TheExampleSessionWithItsSaveChangesNoNameByteOrTimeAndReportsWhatItWouldWrite)
{
    FixtureLibrary library("../../../examples/library");
    ASSERT_EQ(library.BuildFault(), "");
    const auto before = Tree(library.Folder());
    const std::string json = library.Work() + "/report.json";
    const KorvanResult run = e2e::RunKorvan(Args(library, {"--plan", kSource + "/examples/Wohnzimmer.plan", "--script",
                                                           kSource + "/examples/Sitzung.txt", "--json", json}),
                                            library.Work());
    EXPECT_EQ(run.status, 1) << run.output << run.errors;
    EXPECT_TRUE(Tree(library.Folder()) == before) << "the dry run changed the library folder";

    // The add-on saw its save as written: the macro calls the new component, and the
    // script's `show` finds it.
    EXPECT_NE(run.output.find("# library index 11: Regale/Regal Nordwand.qbm"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("    \"Regal-Container\" (#5): collection macro \"Regale-Sammlung.qbm\" (#6) calls 3 "
                              "components\n      1. Regal Buche\n      2. Regal Eiche\n      3. Regal Nordwand\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("      --- /dev/null\n      +++ b/Regale/Regal Nordwand.qbm\n"), std::string::npos);
    EXPECT_NE(run.output.find("      +pt[3]= \"Regal Nordwand\"\n"), std::string::npos);
    EXPECT_NE(run.output.find("parts that would be written: 3\n"), std::string::npos);
    EXPECT_NE(run.output.find("dry run status: 1 (parts would be written)\n"), std::string::npos);
    EXPECT_EQ(run.output.find("session report:"), std::string::npos);
    ExpectValidJson(json);
    EXPECT_NE(FileContents(json).find("\"status\": 1,"), std::string::npos);
}

TEST_F(DryRun, AfterARealSessionNothingWouldChange)
{
    FixtureLibrary library("zwei-typen");
    ASSERT_EQ(library.BuildFault(), "");
    std::vector<std::string> real = Args(library, {"--script", "-"});
    real.erase(real.begin() + 5);  // without --dry-run
    ASSERT_EQ(e2e::RunKorvan(real, library.Work()).status, 0);
    const std::string json = library.Work() + "/report.json";
    const KorvanResult run = e2e::RunKorvan(Args(library, {"--script", "-", "--json", json}), library.Work());
    EXPECT_EQ(run.status, 0) << run.output << run.errors;
    EXPECT_NE(run.output.find("parts that would be written: 0\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("  problems: 0\n"), std::string::npos) << run.output;
    ExpectValidJson(json);
}

// A report that cannot be written is named with the reason, and the run fails.
TEST_F(DryRun, AReportThatCannotBeWrittenIsNamedWithTheReason)
{
    FixtureLibrary library("zwei-typen");
    ASSERT_EQ(library.BuildFault(), "");
    const std::string json = library.Work() + "/fehlt/report.json";
    const KorvanResult run = e2e::RunKorvan(Args(library, {"--script", "-", "--json", json}), library.Work());
    EXPECT_EQ(run.status, 2) << run.output << run.errors;
    EXPECT_NE(run.errors.find("korvan run: cannot write the report: " + json + ": cannot open (No such file or directory)\n"),
              std::string::npos)
        << run.errors;
}

// A library with a half-copied part and two container types the add-on passes over,
// while another session holds it: the dry run goes on, with the reasons, the problem
// and a note, and exits with 2.
TEST_F(DryRun, ALibraryWithProblemsIsReportedWithTheAddOnsReasonsAndStatusTwo)
{
    FixtureLibrary library("ohne-typen");
    ASSERT_EQ(library.BuildFault(), "");
    const std::string damaged = library.PathOf("Stehlampe.qbm");
    const std::string whole = FileContents(damaged);
    std::ofstream(damaged, std::ios::binary | std::ios::trunc).write(whole.data(), 300);
    e2e::KorvanProcess holder({"run", "--addon", e2e::kAddOn, "--library", library.Folder()}, library.Work());
    ASSERT_TRUE(holder.Started()) << holder.StartFault();
    ASSERT_TRUE(holder.WaitForOutput("StartAddOn", 1)) << holder.Output() << holder.Errors();
    const auto before = Tree(library.Folder());

    const std::string json = library.Work() + "/report.json";
    const KorvanResult run = e2e::RunKorvan(Args(library, {"--json", json}), library.Work());
    EXPECT_EQ(run.status, 2) << run.output << run.errors;
    EXPECT_TRUE(Tree(library.Folder()) == before);
    EXPECT_NE(run.output.find("    Mirelo: container subtype \"Halbfertig-Container\" (#2) passed over: its coll_guid "
                              "is empty\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("    the library was not read whole: '" + damaged + "' cannot be taken in"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("  note: library folder '" + library.Folder() + "' lies in "), std::string::npos)
        << run.output;
    ExpectValidJson(json);
    EXPECT_NE(FileContents(json).find("\"reason\": \"its coll_guid names no loaded part\""), std::string::npos);
    holder.Finish();
}

// A collection macro that only its container type's coll_guid makes one, with no
// qb_ptype and a call template without its end marker: the build checks' findings, each
// at the line of the macro's `korvan part show` text that holds the fault.
TEST_F(DryRun, TheBuildChecksFindingsInTheLibrarysPartFilesAreProblems)
{
    FixtureLibrary library("makro-fehler");
    ASSERT_EQ(library.BuildFault(), "");
    const std::string macro = library.PathOf("Kisten-Sammlung.qbm");
    const KorvanResult show = e2e::RunKorvan({"part", "show", macro}, library.Work());
    ASSERT_EQ(show.status, 0) << show.errors;
    std::vector<std::string> shown;
    std::istringstream lines(show.output);
    for (std::string line; std::getline(lines, line);)
        shown.push_back(line);
    ASSERT_GE(shown.size(), 5u);
    EXPECT_EQ(shown[0], "part Kisten-Sammlung");
    EXPECT_EQ(shown[4], "![MACRO_CALL");

    const std::string json = library.Work() + "/report.json";
    const KorvanResult run = e2e::RunKorvan(Args(library, {"--json", json}), library.Work());
    EXPECT_EQ(run.status, 2) << run.output << run.errors;
    const std::string at = "    the build checks find: " + macro + " (as `korvan part show` prints it):";
    for (const std::string& finding :
         {at + "1: the collection macro 'Kisten-Sammlung' (the coll_guid of 'Kisten-Container') has no parameter "
               "qb_ptype",
          at + "5: the 2D script's \"[MACRO_CALL\" has no \"MACRO_CALL]\" after it"})
        EXPECT_NE(run.output.find(finding), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("  problems: 2\n"), std::string::npos) << run.output;
    ExpectValidJson(json);
    EXPECT_NE(FileContents(json).find("(as `korvan part show` prints it):5: the 2D script"), std::string::npos);
}

TEST(DryRunOptions, JsonGoesWithDryRunOnly)
{
    if (!fs::exists(e2e::kKorvan))
        GTEST_SKIP() << "korvan is not built";
    const KorvanResult run =
        e2e::RunKorvan({"run", "--addon", e2e::kAddOn, "--library", ".", "--json", "x.json"}, ".");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find("--json FILE goes with --dry-run"), std::string::npos) << run.errors;
}

} // namespace
