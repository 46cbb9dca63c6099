/*
 * Gives each test its own part library in a temporary folder and reads back what a session left
 * there. A constructor builds the library by running korvan on a fixture, or copies another one,
 * and stores a failure as text, so a test has to check BuildFault() before it uses the folder. The
 * readers go to the disk anew on each call: Files() takes the raw bytes that ChangedFiles
 * compares, while Part() decodes one file, from which Script, Param and Members draw UTF-8 text
 * for the expectations.
 */
#include "FixtureLibrary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "KorvanProcess.h"
#include "TemporaryFolder.h"
#include "korvan/sdk/FourCC.h"
#include "kvhost/library/LibraryLock.h"
#include "kvhost/system/FileSystem.h"
#include "kvplatform/IO.h"
#include "kvplatform/Texts.h"

namespace e2e {

namespace fs = std::filesystem;

const std::string kDataDir = std::string(MIRELO_SOURCE_DIR) + "/tests/data/e2e";

// With before {a: 1, b: 2} and after {b: 3, c: 4}, the first pass finds a (gone) and b (other
// bytes), the second adds c (new).
std::set<std::string> ChangedFiles(const Snapshot& before, const Snapshot& after)
{
    std::set<std::string> changed;
    for (const auto& [path, bytes] : before) {
        auto found = after.find(path);
        if (found == after.end() || found->second != bytes)
            changed.insert(path);
    }
    for (const auto& [path, bytes] : after) {
        if (before.count(path) == 0)
            changed.insert(path);
    }
    return changed;
}

// `fixture` is joined to kDataDir as a path, so it may climb out: "../../../examples/library"
// leads from tests/data/e2e to the source tree's own examples.
FixtureLibrary::FixtureLibrary(const std::string& fixture)
{
    work_ = kvtest::NewTemporaryFolder("mirelo-e2e-");
    if (work_.empty()) {
        buildFault_ = "cannot make a temporary folder";
        return;
    }
    folder_ = work_ + "/library";
    const KorvanResult built =
        RunKorvan({"part", "build-folder", kDataDir + "/" + fixture, folder_, "--with", kTemplate}, work_);
    if (built.status != 0)
        buildFault_ = "korvan part build-folder " + fixture + ": status " + std::to_string(built.status) + "\n" +
                      built.errors;
}

FixtureLibrary::FixtureLibrary(CopyOf copy)
{
    work_ = kvtest::NewTemporaryFolder("mirelo-e2e-");
    if (work_.empty()) {
        buildFault_ = "cannot make a temporary folder";
        return;
    }
    folder_ = work_ + "/library";
    std::error_code ec;
    fs::copy(IO::PathFromUtf8(copy.original.folder_), IO::PathFromUtf8(folder_), fs::copy_options::recursive, ec);
    if (ec)
        buildFault_ = "cannot copy " + copy.original.folder_ + ": " + ec.message();
}

FixtureLibrary::~FixtureLibrary()
{
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    if (!work_.empty())
        fs::remove_all(work_, ec);
}

Snapshot FixtureLibrary::Files() const
{
    Snapshot files;
    // With `ec` a folder that cannot be walked ends the loop instead of throwing; a missing one
    // gives an empty snapshot.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // A running session's lock file is the session's, not the library's; that none
        // is left after a session is checked where sessions end.
        if (!it->is_regular_file() || it->path().filename() == kvhost::LibraryLocks::kFileName)
            continue;
        std::vector<uint8_t> bytes;
        std::string error;
        kvhost::ReadWholeFile(it->path().string(), &bytes, &error);
        // Keys have forward slashes on every platform, so tests can look up
        // "Regale/Regal-Sammlung.qbm" as written.
        files[fs::relative(it->path(), folder_).generic_string()] = std::move(bytes);
    }
    return files;
}

kvhost::LibPartFile FixtureLibrary::Part(const std::string& relative) const
{
    kvhost::LibPartFile part;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!kvhost::ReadWholeFile(PathOf(relative), &bytes, &error) ||
        !kvhost::DecodeLibPartFile(bytes, relative, &part, &error)) {
        // ADD_FAILURE marks the test as failed but lets it run on, and unlike ASSERT_* it may
        // stand in a function that returns a value.
        ADD_FAILURE() << error;
        return kvhost::LibPartFile();
    }
    return part;
}

// A part without the section and one whose section is empty both give "".
std::string Script(const kvhost::LibPartFile& part, uint32_t code)
{
    const kvhost::PartSection* section = part.Find(code);
    if (section == nullptr)
        return std::string();
    std::string text(section->content.begin(), section->content.end());
    // Only zero bytes at the end go: "end\n\0\0" becomes "end\n", while one inside the text stays
    // visible to the test.
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return CHCp1252ToUtf8(text);
}

std::string Param(const kvhost::LibPartFile& part, const std::string& name)
{
    const kvhost::PartSection* section = part.Find(kvsdk::kSectParameters);
    kvhost::ParamSection params;
    std::string error;
    if (section == nullptr || !kvhost::DecodeParamSection(section->content, &params, &error))
        return "(none)";
    for (const kvhost::PartParam& param : params.params) {
        // Names are stored in code page 1252 and asked for in UTF-8; without the conversion a name
        // with an umlaut would not match.
        if (CHCp1252ToUtf8(param.name) != name)
            continue;
        if (param.Kind() == kvhost::kParamText)
            return CHCp1252ToUtf8(param.text);
        char number[32];
        // %g drops trailing zeros, so 1.0 reads "1" and 0.5 reads "0.5"; expected values must be
        // written that way.
        std::snprintf(number, sizeof number, "%g", param.Kind() == kvhost::kParamLength ? param.length : param.flag);
        return number;
    }
    return "(none)";
}

namespace {

// The texts in double quotes of the lines that start with `prefix`; empty ones left out.
std::vector<std::string> QuotedAfter(const std::string& script, const std::string& prefix)
{
    std::vector<std::string> names;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        // The prefix must stand at the very start, so indented lines and those commented out with
        // "!" are passed over.
        if (line.compare(0, prefix.size(), prefix) != 0)
            continue;
        const size_t open = line.find('"');
        // In `if qb_ptype= "Tisch rund" then` the quotes are at 13 and 24, which gives the 10
        // characters from 14. Without any quote `open + 1` wraps to 0, and the check of `open`
        // below rejects the line.
        const size_t close = line.find('"', open + 1);
        if (open != std::string::npos && close != std::string::npos && close > open + 1)
            names.push_back(line.substr(open + 1, close - open - 1));
    }
    return names;
}

} // namespace

MacroMembers Members(const kvhost::LibPartFile& macro)
{
    return MacroMembers{QuotedAfter(Script(macro, kvsdk::kSectMasterScript), "pt["),
                        QuotedAfter(Script(macro, kvsdk::kSect2DScript), "if qb_ptype= "),
                        QuotedAfter(Script(macro, kvsdk::kSect3DScript), "if qb_ptype= ")};
}

// Order and duplicates count, as whole lists are compared. The three lists are checked separately,
// so one mismatch does not hide the others.
void ExpectMembers(const FixtureLibrary& library, const std::string& macro, const std::vector<std::string>& expected)
{
    const MacroMembers members = Members(library.Part(macro));
    EXPECT_EQ(members.valueList, expected) << macro << ": value list";
    EXPECT_EQ(members.calls2D, expected) << macro << ": 2D calls";
    EXPECT_EQ(members.calls3D, expected) << macro << ": 3D calls";
}

} // namespace e2e
