// A session on a library with a folder or a part file closed by its permission bits
// (skipped where a folder cannot be closed so).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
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
    std::ofstream(library.PathOf("Leuchten/Kaputt.qbm")) << "kein Bibliotheksteil";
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

} // namespace
