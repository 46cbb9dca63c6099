// A session on a library that its load did not read whole: a folder or a part file closed
// by its permission bits, an empty library folder, a damaged part file, a folder link,
// names the library cannot hold (each skipped where the file system cannot have it).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "FileContents.h"
#include "FileSystemAbilities.h"
#include "FolderRightsHold.h"
#include "TestLibrary.h"
#include "kvhost/session/Session.h"
#include "kvplatform/UiDriver.h"

namespace {

using kvhost::Session;

const std::string kAddOn = std::string(MIRELO_BINARY_DIR) + "/mirelo/Mirelo.kvx";

// A session of the add-on on `library` with the example plan.
kvhost::RunOptions OptionsFor(const kvtest::TestLibrary& library)
{
    kvhost::RunOptions options;
    options.addOn = kAddOn;
    options.libraries = {library.Folder()};
    options.plan = std::string(MIRELO_SOURCE_DIR) + "/examples/Wohnzimmer.plan";
    return options;
}

// A refresh from a library that missed a folder would drop the calls of that folder's
// components from their macro: no part is written while the last load missed one, at
// the start or at a reload, and a reload that reads it whole opens the writes again.
// A file refused for what it holds is no missing folder.
TEST(SessionReadWholeTest, NoPartIsWrittenWhileTheLastLoadMissedAFolder)
{
    if (!std::filesystem::exists(kAddOn))
        GTEST_SKIP() << "the add-on module is not built: " << kAddOn;
    kvtest::TestLibrary library;
    if (!kvtest::CanCloseFoldersToReading(library.Folder()))
        GTEST_SKIP() << "a folder cannot be closed to reading under Wine (it keeps no access lists)";
    library.AddSourceFolder(std::string(MIRELO_SOURCE_DIR) + "/examples/library");
    std::filesystem::create_directory(library.PathOf("Regale/Alt"));
    std::filesystem::rename(library.PathOf("Regale/Regal Eiche.qbm"), library.PathOf("Regale/Alt/Regal Eiche.qbm"));
    const std::string macro = library.PathOf("Regale/Regale-Sammlung.qbm"), closed = library.PathOf("Regale/Alt");
    const std::string macroBefore = kvtest::FileContents(macro);
    const std::string notWhole = "the library was not read whole ('" + closed + "' cannot be read)";

    const kvhost::RunOptions options = OptionsFor(library);
    std::ostringstream out, err;
    KV::ScriptedUiDriver answers;
    Session session{out, err};
    auto run = [&](const std::string& line) {
        std::string error;
        EXPECT_EQ(session.Execute(line, &error), Session::Outcome::Continue) << line << ": " << error;
    };
    ASSERT_EQ(chmod(closed.c_str(), 0), 0);
    {
        kvtest::FolderRightsHold rights;
        ASSERT_TRUE(session.Start(options, answers, &answers)) << err.str();
        EXPECT_NE(err.str().find("warning: " + notWhole + "; " + Session::kWritesNothingUntilWhole + "\n"),
                  std::string::npos)
            << err.str();
        EXPECT_TRUE(kvtest::FileContents(macro) == macroBefore) << "rewritten from the library without the closed folder";
        EXPECT_EQ(session.GetHost().WriteRefusal(), notWhole);
    }
    chmod(closed.c_str(), 0755);
    run("reload");
    EXPECT_NE(out.str().find("  note: the library was read whole; writes are allowed again\n"), std::string::npos)
        << out.str();
    EXPECT_EQ(session.GetHost().WriteRefusal(), "");
    const std::string macroWhole = kvtest::FileContents(macro);
    EXPECT_NE(macroWhole.find("call \"Regal Eiche.qbm\""), std::string::npos) << "written from the whole library";

    ASSERT_EQ(chmod(closed.c_str(), 0), 0);
    {
        kvtest::FolderRightsHold rights;
        run("reload");
    }
    chmod(closed.c_str(), 0755);
    EXPECT_NE(out.str().find("  warning: " + notWhole + "; " + Session::kWritesNothingUntilWhole + "\n"),
              std::string::npos)
        << out.str();
    EXPECT_TRUE(kvtest::FileContents(macro) == macroWhole) << "rewritten from the library without the closed folder";
}

// A component file that cannot be read, or a link to one whose disk is not there, is
// missed as a closed folder is: its call is not dropped from its macro, and the session
// says which file it missed.
TEST(SessionReadWholeTest, NoPartIsWrittenWhileAComponentFileCannotBeRead)
{
    if (!std::filesystem::exists(kAddOn))
        GTEST_SKIP() << "the add-on module is not built: " << kAddOn;
    std::string skipped;
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link whose target is not there" : "a file closed to reading");
        kvtest::TestLibrary library;
        if (!link && !kvtest::CanCloseFoldersToReading(library.Folder())) {
            skipped += "a file cannot be closed to reading under Wine (it keeps no access lists); ";
            continue;
        }
        if (link && !kvtest::CanMakeLinks(library.Folder())) {
            skipped += "no links can be made here; ";
            continue;
        }
        library.AddSourceFolder(std::string(MIRELO_SOURCE_DIR) + "/examples/library");
        const std::string macro = library.PathOf("Regale/Regale-Sammlung.qbm");
        const std::string missed = library.PathOf("Regale/Regal Eiche.qbm");
        const kvhost::RunOptions options = OptionsFor(library);
        std::ostringstream out, err;
        KV::ScriptedUiDriver answers;
        Session session{out, err};
        const std::string macroBefore = kvtest::FileContents(macro);
        if (link) {
            std::filesystem::remove(missed);
            std::filesystem::create_symlink(library.PathOf("Ausgehaengt/Regal Eiche.qbm"), missed);
        } else {
            ASSERT_EQ(chmod(missed.c_str(), 0), 0);
        }
        {
            kvtest::FolderRightsHold rights;
            ASSERT_TRUE(session.Start(options, answers, &answers)) << err.str();
        }
        chmod(missed.c_str(), 0644);
        EXPECT_EQ(session.GetHost().WriteRefusal(), "the library was not read whole ('" + missed + "' cannot be read)");
        EXPECT_TRUE(kvtest::FileContents(macro) == macroBefore) << "rewritten without the call of the missed component";
    }
    if (!skipped.empty())
        GTEST_SKIP() << skipped;
}

// Whatever keeps a component from loading keeps its call out of a refresh: an empty
// library folder (a share that is not mounted), a damaged or half-copied part file, a
// name the library cannot hold, a folder link the load does not go through. The
// session writes nothing and says which path and what to do, until a reload after the
// mend reads the library whole.
TEST(SessionReadWholeTest, NoPartIsWrittenWhileAComponentCannotBeTakenIn)
{
    if (!std::filesystem::exists(kAddOn))
        GTEST_SKIP() << "the add-on module is not built: " << kAddOn;
    namespace fs = std::filesystem;
    const std::string eiche = "Regale/Regal Eiche.qbm";
    struct Case {
        const char* label;
        // Sets the fault up in the library (or `share`, a second library folder, empty
        // until mended); returns the path the session names, or why the case cannot be
        // made here.
        std::function<std::string(kvtest::TestLibrary& library, kvtest::TestLibrary& share, std::string* skip)> make;
        std::string why;
        std::function<void(kvtest::TestLibrary& library, kvtest::TestLibrary& share)> mend;
        // The session takes `share` in as a library folder of its own.
        bool shareIsALibraryFolder = false;
    };
    const std::string renamed = "has a name the library cannot hold; rename it";
    const Case cases[] = {
        {"an empty library folder",
         [](kvtest::TestLibrary&, kvtest::TestLibrary& share, std::string*) { return share.Folder(); },
         "holds no part file",
         [](kvtest::TestLibrary&, kvtest::TestLibrary& share) { share.Add(kvtest::PartSpec("Tisch.qbm")); },
         true},
        {"a half-copied part file",
         [&](kvtest::TestLibrary& library, kvtest::TestLibrary&, std::string*) {
             const std::string path = library.PathOf(eiche);
             const std::string whole = kvtest::FileContents(path);
             fs::copy_file(path, path + ".ganz");
             std::ofstream(path, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() / 2);
             return path;
         },
         "cannot be taken in; copy it again whole, or remove it",
         [&](kvtest::TestLibrary& library, kvtest::TestLibrary&) {
             fs::rename(library.PathOf(eiche) + ".ganz", library.PathOf(eiche));
         }},
        {"a file whose name the library cannot hold",
         [&](kvtest::TestLibrary& library, kvtest::TestLibrary&, std::string* skip) {
             if (!kvtest::CanNameAFile(library.Folder(), "Regal\x1B.qbm")) {
                 *skip = "file names on Windows take no control characters";
                 return std::string();
             }
             fs::rename(library.PathOf(eiche), library.PathOf("Regale/Regal\x1B.qbm"));
             return library.PathOf("Regale/Regal\\x1B.qbm");
         },
         renamed,
         [&](kvtest::TestLibrary& library, kvtest::TestLibrary&) {
             fs::rename(library.PathOf("Regale/Regal\x1B.qbm"), library.PathOf(eiche));
         }},
        {"a folder whose name the library cannot hold",
         [&](kvtest::TestLibrary& library, kvtest::TestLibrary&, std::string* skip) {
             if (!kvtest::CanNameAFile(library.Folder(), "Alt\x1B")) {
                 *skip = "file names on Windows take no control characters";
                 return std::string();
             }
             fs::create_directory(library.PathOf("Regale/Alt\x1B"));
             fs::rename(library.PathOf(eiche), library.PathOf("Regale/Alt\x1B/Regal Eiche.qbm"));
             return library.PathOf("Regale/Alt\\x1B");
         },
         renamed,
         [&](kvtest::TestLibrary& library, kvtest::TestLibrary&) {
             fs::rename(library.PathOf("Regale/Alt\x1B"), library.PathOf("Regale/Alt"));
         }},
        {"a link to a folder outside the library folders",
         [&](kvtest::TestLibrary& library, kvtest::TestLibrary& share, std::string* skip) {
             if (!kvtest::CanMakeLinks(library.Folder())) {
                 *skip = "no links can be made here";
                 return std::string();
             }
             // A folder moved to a shared disk, a link left in its place.
             fs::create_directory(share.PathOf("Eichen"));
             fs::rename(library.PathOf(eiche), share.PathOf("Eichen/Regal Eiche.qbm"));
             fs::create_directory_symlink(share.PathOf("Eichen"), library.PathOf("Regale/Eichen"));
             return library.PathOf("Regale/Eichen");
         },
         "is a link to a folder outside the library folders; put that folder in its place, or add it to the "
         "library folders",
         [&](kvtest::TestLibrary& library, kvtest::TestLibrary& share) {
             fs::remove(library.PathOf("Regale/Eichen"));
             fs::rename(share.PathOf("Eichen"), library.PathOf("Regale/Eichen"));
         }},
        {"a link to a folder that is not there",
         [&](kvtest::TestLibrary& library, kvtest::TestLibrary& share, std::string* skip) {
             if (!kvtest::CanMakeLinks(library.Folder())) {
                 *skip = "no links can be made here";
                 return std::string();
             }
             fs::create_directory(share.PathOf("Eichen"));
             fs::rename(library.PathOf(eiche), share.PathOf("Eichen/Regal Eiche.qbm"));
             fs::create_directory_symlink(share.PathOf("Ausgehaengt"), library.PathOf("Regale/Eichen"));
             return library.PathOf("Regale/Eichen");
         },
         "cannot be read",
         [&](kvtest::TestLibrary& library, kvtest::TestLibrary& share) {
             fs::remove(library.PathOf("Regale/Eichen"));
             fs::rename(share.PathOf("Eichen"), library.PathOf("Regale/Eichen"));
         }},
    };
    std::string skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        kvtest::TestLibrary library, share;
        library.AddSourceFolder(std::string(MIRELO_SOURCE_DIR) + "/examples/library");
        std::string skip;
        const std::string named = c.make(library, share, &skip);
        if (!skip.empty()) {
            skipped += std::string(c.label) + ": " + skip + "; ";
            continue;
        }
        const std::string macro = library.PathOf("Regale/Regale-Sammlung.qbm");
        const std::string macroBefore = kvtest::FileContents(macro);
        kvhost::RunOptions options = OptionsFor(library);
        if (c.shareIsALibraryFolder)
            options.libraries.push_back(share.Folder());
        const std::string notWhole = "the library was not read whole ('" + named + "' " + c.why + ")";
        std::ostringstream out, err;
        KV::ScriptedUiDriver answers;
        Session session{out, err};
        ASSERT_TRUE(session.Start(options, answers, &answers)) << err.str();
        EXPECT_NE(err.str().find("warning: " + notWhole + "; " + Session::kWritesNothingUntilWhole + "\n"),
                  std::string::npos)
            << err.str();
        EXPECT_EQ(session.GetHost().WriteRefusal(), notWhole);
        EXPECT_TRUE(kvtest::FileContents(macro) == macroBefore) << "rewritten without the component it missed";

        c.mend(library, share);
        std::string error;
        EXPECT_EQ(session.Execute("reload", &error), Session::Outcome::Continue) << error;
        EXPECT_NE(out.str().find("  note: the library was read whole; writes are allowed again\n"), std::string::npos)
            << out.str();
        EXPECT_NE(kvtest::FileContents(macro).find("call \"Regal Eiche.qbm\""), std::string::npos)
            << "written from the whole library";
    }
    if (!skipped.empty())
        GTEST_SKIP() << skipped;
}

} // namespace
