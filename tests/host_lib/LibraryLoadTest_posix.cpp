// Loading library folders where the file system is Linux's: file names of any bytes,
// names that differ only in letter case, folders closed by their permission bits.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "FolderRightsHold.h"
#include "TestLibrary.h"
#include "kvhost/library/FolderScan.h"
#include "kvhost/services/Host.h"

namespace {

using namespace kvtest;
using kvhost::Host;

// A file whose name the library cannot hold would be listed and called under another
// name (a "?" for each character it cannot hold): it is refused, and the message shows
// the name's odd bytes escaped. So is a folder of such a name ("Ordner?"), named once,
// with the parts in it and below it.
TEST(LibraryLoadTest, AFileWhoseNameTheLibraryCannotHoldIsRefusedWithItsName)
{
    struct Case {
        const char* file;      // the bytes of the name on the disk
        const char* shown;     // the name as the message shows it
        const char* fault;
        const char* what = "file";
    } cases[] = {
        {"Schr\xE4nke.qbm", "Schr\\xE4nke.qbm", "is not valid UTF-8"},  // Windows-1252 bytes, not UTF-8
        {"Regal \xC0\xAF.qbm", "Regal \\xC0\\xAF.qbm", "is not valid UTF-8"},  // an overlong "/"
        {"Regal \xED\xA0\x80.qbm", "Regal \\xED\\xA0\\x80.qbm", "is not valid UTF-8"},  // a surrogate
        {"Regal \xE2\x98\x83.qbm", "Regal \xE2\x98\x83.qbm", "holds characters that Windows-1252 cannot hold"},
        {"Regal \xCE\xA9.qbm", "Regal \xCE\xA9.qbm", "holds characters that Windows-1252 cannot hold"},
        {"Regal\x1B[31m.qbm", "Regal\\x1B[31m.qbm", "holds a character a file name cannot have"},
        {"Regal\x7F.qbm", "Regal\\x7F.qbm", "holds a character a file name cannot have"},
        {"Regal\xC2\x9D.qbm", "Regal\\xC2\\x9D.qbm", "holds a character a file name cannot have"},  // a C1 control
        {"Ordner\xE4/Kiste.qbm", "Ordner\\xE4", "is not valid UTF-8", "folder"},
        {"Ordner \xCE\xA9/Kiste.qbm", "Ordner \xCE\xA9", "holds characters that Windows-1252 cannot hold", "folder"},
        {"Ordner\x1B[31m/Kiste.qbm", "Ordner\\x1B[31m", "holds a character a file name cannot have", "folder"},
        {"Gut/Tief\xE4/Kiste.qbm", "Gut/Tief\\xE4", "is not valid UTF-8", "folder"},
    };
    TestLibrary library;
    library.Add(PartSpec("Schr\xC3\xA4nke.qbm"));
    library.Add(PartSpec("Ordner\xE4/Unten/Brett.qbm"));  // the folder is named once
    for (const Case& c : cases)
        library.Add(PartSpec(c.file));

    Host host;
    std::vector<std::string> expected;
    for (const Case& c : cases)
        expected.push_back(library.Folder() + "/" + c.shown + ": the " + c.what + " name " + c.fault);
    std::vector<std::string> problems = host.LoadLibraryFolders({library.Folder()});
    std::sort(problems.begin(), problems.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(problems, expected);
    EXPECT_EQ(host.Library().Count(), 2) << "the generic object and Schr\xC3\xA4nke.qbm";
    EXPECT_NE(host.Library().FindByFileName("Schr\xE4nke.qbm"), 0);
    for (const char* unheld : {"Regal ?.qbm", "Regal ??.qbm", "Regal ???.qbm", "Kiste.qbm", "Brett.qbm"})
        EXPECT_EQ(host.Library().FindByFileName(unheld), 0) << unheld;
}

TEST(LibraryLoadTest, NamesThatDifferOnlyInLetterCaseGetANoteNamingTheOneASearchFinds)
{
    TestLibrary first, second;
    for (const char* name : {"Regal.qbm", "regal.qbm", "Ablage/REGAL.qbm", "T\xC3\xBCr.qbm", "Tisch.qbm"})
        first.Add(PartSpec(name));
    for (const char* name : {"T\xC3\x9CR.qbm", "Tisch.qbm", "Tuer.qbm"})
        second.Add(PartSpec(name));

    Host host;
    std::vector<std::string> notes;
    EXPECT_TRUE(host.LoadLibraryFolders({first.Folder(), second.Folder()}, &notes).empty());

    // "Ablage/REGAL.qbm" < "Regal.qbm" < "regal.qbm" by byte; the same name twice is no
    // matter of letter case.
    const std::string finds = ", which a search by name finds first";
    EXPECT_EQ(notes, (std::vector<std::string>{
                         first.PathOf("Regal.qbm") + ": the name differs only in letter case from " +
                             first.PathOf("Ablage/REGAL.qbm") + finds,
                         first.PathOf("regal.qbm") + ": the name differs only in letter case from " +
                             first.PathOf("Ablage/REGAL.qbm") + finds,
                         second.PathOf("T\xC3\x9CR.qbm") + ": the name differs only in letter case from " +
                             first.PathOf("T\xC3\xBCr.qbm") + finds,
                     }));
    notes.clear();
    host.ReloadLibrary(&notes);
    EXPECT_EQ(notes.size(), 3u) << "a reload says it again";
}

TEST(LibraryLoadTest, AFolderThatCannotBeReadIsNamedWithTheReasonAndTheOthersLoad)
{
    TestLibrary library;
    for (const char* name : {"A/a.qbm", "Gesperrt/b.qbm", "Gesperrt/Tief/c.qbm", "Z/z.qbm"})
        library.Add(PartSpec(name));
    const std::string locked = library.PathOf("Gesperrt");
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    std::vector<std::string> problems;
    {
        FolderRightsHold rights;
        Host host;
        problems = host.LoadLibraryFolders({library.Folder()});
        EXPECT_NE(host.Library().FindByFileName("a.qbm"), 0);
        EXPECT_NE(host.Library().FindByFileName("z.qbm"), 0);
        EXPECT_EQ(host.Library().FindByFileName("b.qbm"), 0);
    }
    chmod(locked.c_str(), 0755);
    EXPECT_EQ(problems, std::vector<std::string>{locked + ": the folder cannot be read (Permission denied)"});
}

TEST(LibraryLoadTest, ALibraryFolderThatIsNoneOrCannotBeReadIsNamedWithWhatIsWrong)
{
    TestLibrary library, lockedLibrary;
    library.Add(PartSpec("a.qbm"));
    lockedLibrary.Add(PartSpec("b.qbm"));
    const std::string locked = lockedLibrary.Folder();
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    struct Case {
        std::string folder;
        const char* fault;
    } cases[] = {
        {library.PathOf("fehlt"), "no such folder"},
        {library.PathOf("a.qbm"), "not a folder"},
        {library.PathOf("a.qbm/b"), "no such folder"},
        {locked, "the folder cannot be read (Permission denied)"},
        {library.Folder(), ""},
    };
    FolderRightsHold rights;
    for (const Case& c : cases) {
        EXPECT_EQ(kvhost::FolderFault(c.folder), c.fault) << c.folder;
        std::vector<std::string> paths, problems;
        EXPECT_EQ(kvhost::FindPartFiles(c.folder, &paths, &problems), *c.fault == 0) << c.folder;
        EXPECT_EQ(problems, *c.fault ? std::vector<std::string>{c.folder + ": " + c.fault} : std::vector<std::string>{});
    }
    chmod(locked.c_str(), 0755);
}

} // namespace
