// `korvan addon`: what it prints, and how it fails.
#include <filesystem>
#include <fstream>

#include "AddOnTestSupport.h"
#include "TempFolder.h"
#include "cli/Commands.h"

namespace {

using namespace addontest;

// Calls the command's entry function inside the test process with a made-up argument list and
// checks the exit status and the text on both output streams. The tests go through Addon, which
// captures the two streams around the call and hands back one Outcome, and most then look for
// pieces of text with Has. The status is 0 for success, 1 for a file that cannot be used and 2 for
// a wrong command line. Tests that need files of their own keep them in a TempFolder.
struct Outcome {
    int status = 0;
    std::string out;
    std::string err;
};

Outcome Addon(std::vector<std::string> args)
{
    // The pointers lead into the strings of args, which is taken by value so that they are
    // writable and live until the call returns. The loop has to go by reference: a pointer into a
    // copy would dangle after its round.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    // Closes the list as main's argv is closed. The count passed below is args.size(), which
    // leaves this null out.
    argv.push_back(nullptr);
    Outcome run;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    run.status = kvhost::cli::AddOnCommand(int(args.size()), argv.data());
    // Fetching the text also ends the capture. Both streams must be fetched before the next Addon,
    // since GoogleTest allows one running capture per stream.
    run.out = ::testing::internal::GetCapturedStdout();
    run.err = ::testing::internal::GetCapturedStderr();
    return run;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(AddOnCommand, ResourcesPrintsTheTableOfTheAddOn)
{
    const Outcome run = Addon({"resources", kModuleFile});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(Has(run.out, std::string(kModuleFile) + ": ")) << run.out;
    EXPECT_TRUE(Has(run.out, "\ntype        number  language  size\n")) << run.out;
    // The leading newline ties the match to the start of a row, so the same words further along a
    // line would not pass.
    EXPECT_TRUE(Has(run.out, "\nVERSION          1  0x0409")) << run.out;
}

TEST(AddOnCommand, ExportShowsTheVersionBlockAndTheFilesWritten)
{
    const TempFolder dir;
    const std::string folder = dir / "export";
    const Outcome run = Addon({"export", kModuleFile, folder});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(Has(run.out, "  file version      10.0.0.1055\n")) << run.out;
    EXPECT_TRUE(Has(run.out, "  FileDescription   Korvan 10.0.0 GER Component\n")) << run.out;
    EXPECT_TRUE(Has(run.out, "files written to " + folder + ":\n")) << run.out;
    EXPECT_TRUE(Has(run.out, "\n  icon-group-1.ico\n")) << run.out;
    // The list on stdout says only what the command claims to have written; this looks for one of
    // the files on the disk.
    EXPECT_TRUE(std::filesystem::exists(folder + "/bitmap-32501.png"));
}

TEST(AddOnCommand, HelpIsShownForEachCommand)
{
    const struct {
        std::vector<std::string> args;
        const char* first;
    } cases[] = {
        {{"--help"}, "usage: korvan addon resources FILE.kvx\n"},
        {{"resources", "--help"}, "usage: korvan addon resources FILE.kvx\n\n"},
        {{"export", "-h"}, "usage: korvan addon export FILE.kvx DIR\n\n"},
    };
    for (const auto& c : cases) {
        const Outcome run = Addon(c.args);
        EXPECT_EQ(run.status, 0);
        // rfind with position 0 can match only at the start, so 0 means that the text begins with
        // c.first. The blank line after the usage line is demanded for the two single commands,
        // but not for the general help.
        EXPECT_EQ(run.out.rfind(c.first, 0), 0u) << run.out;
    }
}

TEST(AddOnCommand, ErrorsNameTheFileAndTheProblem)
{
    const TempFolder dir;
    const std::string& folder = dir.path();
    const std::string missing = folder + "/no_such.kvx";
    const std::string text = folder + "/text.kvx";
    // The unnamed stream is destroyed at the end of this statement, so the text is on the disk
    // before the command opens the file.
    std::ofstream(text) << "not a module\n";
    // The add-on cut short, as an interrupted copy leaves it.
    const std::string cut = folder + "/cut.kvx";
    std::filesystem::copy_file(kModuleFile, cut, std::filesystem::copy_options::overwrite_existing);
    // Keeps the first 20000 bytes. The start is still that of a module, so the expected message is
    // "truncated or damaged" and not the "not a loadable module" that the text file gets.
    std::filesystem::resize_file(cut, 20000);

    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{"resources", missing}, 1, "korvan addon resources: " + missing + ": No such file"},
        {{"export", text, folder}, 1,
         "korvan addon export: " + text + ": not a loadable module"},
        {{"resources", cut}, 1, "korvan addon resources: " + cut + ": truncated or damaged"},
        {{"export", cut, folder}, 1, "korvan addon export: " + cut + ": truncated or damaged"},
        {{}, 2, "usage: korvan addon"},
        {{"show", kModuleFile}, 2, "korvan addon: unknown command 'show'"},
        {{"resources"}, 2, "korvan addon resources: too few arguments"},
        {{"export", kModuleFile}, 2, "korvan addon export: too few arguments"},
        {{"resources", kModuleFile, "more"}, 2, "korvan addon resources: too many arguments"},
        {{"resources", "--all", kModuleFile}, 2, "korvan addon resources: unknown option '--all'"},
    };
    for (const auto& c : cases) {
        const Outcome run = Addon(c.args);
        EXPECT_EQ(run.status, c.status) << c.message;
        EXPECT_TRUE(Has(run.err, c.message)) << run.err;
        // An error leaves stdout empty, so a script that reads the output gets no half result.
        EXPECT_EQ(run.out, "");
    }
}

// A wrong command line gets its error and where help is, not the usage text.
TEST(AddOnCommand, AMistypedCommandOrOptionPointsToHelp)
{
    // The hint depends on how far the command line was understood: an unknown command leads to the
    // general help, a fault after a known command to the help of that command.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"resorces", kModuleFile}, "korvan addon: unknown command 'resorces'\n`korvan addon --help` lists the commands.\n"},
        {{"export", "--force", kModuleFile, "out"},
         "korvan addon export: unknown option '--force'\n`korvan addon export --help` says what it takes.\n"},
        {{"resources"}, "korvan addon resources: too few arguments\n`korvan addon resources --help` says what it takes.\n"},
    };
    for (const auto& c : cases) {
        const Outcome run = Addon(c.args);
        EXPECT_EQ(run.status, 2);
        // Compared whole, where the test above only searches, so any text after the hint fails
        // here.
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
