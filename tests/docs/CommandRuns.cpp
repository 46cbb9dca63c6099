/*
 * Calls the `korvan part` command inside the test process and turns its captured output into text
 * that stays comparable from run to run. A named run is looked up in a fixed table; on first
 * request its sources are copied to a temporary folder, edited if the run asks for it, and handed
 * to PartCommandTranscript, and the result is cached by name. PartCommandTranscript also serves
 * callers with a folder of their own, which it neither creates nor removes.
 */
#include "CommandRuns.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <vector>

#include <gtest/gtest.h>

#include "TemporaryFolder.h"
#include "cli/Commands.h"
#include "kvplatform/IO.h"

namespace docs {

namespace {

namespace fs = std::filesystem;

const std::string kTemplate = "mirelo/resources/Mirelo-Vorlage.qbm";  // in the repository

// Drops the "identity" line of a part source.
void DropIdentity(const fs::path& source)
{
    std::ifstream in(source, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Closed first, because the same path is reopened for writing below, which truncates it.
    in.close();
    // The leading newline ties the match to the start of a line, so an identity line that opens
    // the file is not found. Without a match the assertion ends this function with the file
    // untouched, but the caller goes on.
    const size_t at = text.find("\nidentity ");
    ASSERT_NE(at, std::string::npos) << source;
    std::ofstream(source, std::ios::binary) << text.substr(0, at + 1) + text.substr(text.find('\n', at + 1) + 1);
}

struct CommandRun {
    std::string name;
    // After "korvan": "sources" stands for the copy of examples/library, "library" for
    // a folder beside it, the template for the repository's file.
    std::vector<std::string> args;
    std::function<void(const fs::path& sources)> edit = nullptr;
};

const std::vector<CommandRun>& Runs()
{
    static const std::vector<CommandRun> runs = {
        {"build-library", {"part", "build-folder", "sources", "library", "--with", kTemplate}},
        {"build-without-template", {"part", "build-folder", "sources", "library"}},
        {"build-fresh-identity",
         {"part", "build-folder", "sources", "library", "--with", kTemplate},
         [](const fs::path& sources) {
             DropIdentity(sources / "Regale/Regal-Container.part");
             DropIdentity(sources / "Regale/Regale-Sammlung.part");
         }},
        {"build-marker-prose",
         {"part", "build-folder", "sources", "library", "--with", kTemplate},
         [](const fs::path& sources) {
             std::error_code ec;
             fs::copy(IO::PathFromUtf8(MIRELO_SOURCE_DIR "/tests/data/docs/prosa"), sources, fs::copy_options::recursive,
                      ec);
             EXPECT_FALSE(ec) << ec.message();
         }},
    };
    return runs;
}

std::string Slashed(std::string path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

std::string Transcript(const CommandRun& run)
{
    const std::string work = kvtest::NewTemporaryFolder("docs-");
    const fs::path root = IO::PathFromUtf8(work);
    std::error_code ec;
    fs::copy(IO::PathFromUtf8(MIRELO_SOURCE_DIR "/examples/library"), root / "sources", fs::copy_options::recursive, ec);
    EXPECT_FALSE(ec) << ec.message();
    if (run.edit)
        run.edit(root / "sources");
    const std::string transcript = PartCommandTranscript(run.args, work);
    // Reuses `ec` without checking it: a folder that cannot be removed does not fail the run.
    fs::remove_all(root, ec);
    return transcript;
}

} // namespace

void DropIdentityLine(const std::string& source)
{
    DropIdentity(IO::PathFromUtf8(source));
}

std::string PartCommandTranscript(const std::vector<std::string>& args, const std::string& work)
{
    std::string shown = "$ korvan";
    std::vector<std::string> given;
    for (const std::string& arg : args) {
        shown += " " + arg;
        if (arg == "part")
            continue;
        // The first word after "part" passes unchanged, as do options; the value after an option
        // is resolved like any operand. So `part build-folder sources --with mirelo/x` gives
        // `build-folder`, `<work>/sources`, `--with`, `<repository>/mirelo/x`.
        if (given.empty() || arg[0] == '-')  // the part command, an option
            given.push_back(arg);
        else if (arg.rfind("examples/", 0) == 0 || arg.rfind("mirelo/", 0) == 0)
            given.push_back(MIRELO_SOURCE_DIR "/" + arg);
        else
            given.push_back(work + "/" + arg);
    }
    // These pointers reach into the strings of `given`, so `given` must not grow or change until
    // the command has returned.
    std::vector<char*> argv;
    for (std::string& arg : given)
        argv.push_back(arg.data());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    kvhost::cli::PartCommand(int(argv.size()), argv.data());
    std::string printed = testing::internal::GetCapturedStdout();
    printed += testing::internal::GetCapturedStderr();

    // Slashes are unified before the folders are searched for, since both prefixes are spelled
    // with "/" too.
    printed = Slashed(printed);
    for (const std::string& folder : {Slashed(work) + "/", Slashed(MIRELO_SOURCE_DIR) + "/"})
        for (size_t at = printed.find(folder); at != std::string::npos; at = printed.find(folder, at))
            printed.erase(at, folder.size());
    const std::regex unID("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
    printed = std::regex_replace(printed, unID, "{...}");
    return shown + "\n" + printed;
}

bool IsCommandRun(const std::string& name)
{
    for (const CommandRun& run : Runs())
        if (run.name == name)
            return true;
    return false;
}

const std::string& CommandTranscript(const std::string& name)
{
    // A std::map keeps its elements in place when others are added, so references handed out
    // earlier stay valid.
    static std::map<std::string, std::string> transcripts;
    auto found = transcripts.find(name);
    if (found == transcripts.end())
        for (const CommandRun& run : Runs())
            if (run.name == name)
                found = transcripts.emplace(name, Transcript(run)).first;
    // The empty entry is cached as well, so an unknown name reports its failure on the first
    // request only.
    if (found == transcripts.end()) {
        ADD_FAILURE() << "no command run named " << name;
        found = transcripts.emplace(name, std::string()).first;
    }
    return found->second;
}

} // namespace docs
