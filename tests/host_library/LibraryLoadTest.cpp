// Loading library folders: order, refusal of malformed files, reload; file names of any
// bytes, names that differ only in letter case, folders closed by their permission bits
// (each skipped where the file system cannot have it).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "FileSystemAbilities.h"
#include "FolderRightsHold.h"
#include "HostCalls.h"
#include "TemplatePart.h"
#include "TestLibrary.h"
#include "kvhost/library/BuiltInParts.h"
#include "kvhost/library/FolderScan.h"
#include "kvhost/part/ParamRecords.h"
#include "kvhost/services/Host.h"
#include "kvplatform/IO.h"

namespace {

using namespace kvtest;
using kvhost::Host;

// Writes small part libraries to the disk, loads them through Host and checks what the library
// then holds. Two channels report on a load: the returned problems name files and folders that
// were refused, while the notes tell of links, repeated folders and names that are too alike, none
// of which make a load fail. Much rests on the part index, which follows the load order on the
// first load and stays with its part on a reload. Index 1 is the host's generic object, so the
// first part from a folder gets index 2.
constexpr char kNoClosedFolders[] = "a folder cannot be closed to reading under Wine (it keeps no access lists)";

// Global because the host is given the plain function Record as its handler, which can carry no
// state of its own. A test must clear it before it counts.
std::vector<int32_t> gNotified;
int32_t Record(int32_t, int32_t param)
{
    gNotified.push_back(param);
    return 0;
}

std::string FileNameAt(const Host& host, int32_t index)
{
    const kvhost::LibraryPart* part = host.Library().Get(index);
    return part ? part->fileName : "<none>";
}

// The order of the folders counts before the names: 0.qbm would sort first of all, yet gets index
// 7 because its folder is given second. Within a folder the whole relative path is compared, so
// Regale/z.qbm comes right after B.qbm although its own name begins with "z".
TEST(LibraryLoadTest, FoldersLoadInTheOrderGivenAndFilesInTheByteOrderOfTheirRelativePaths)
{
    TestLibrary first, second;
    for (const char* name : {"b.qbm", "Regale/z.qbm", "a.qbm", "Schr\xC3\xA4nke.qbm", "B.qbm"})
        first.Add(PartSpec(name));
    // A file without the part ending is passed over in silence: it causes no problem and takes no
    // index. The count of 7 is the generic object, five parts from the first folder and one from
    // the second.
    first.AddBytes("Liesmich.txt", {'x'});
    second.Add(PartSpec("0.qbm"));
    // Must come after both files are added, since equivalent needs existing paths. Where letter
    // case is folded, the second Add has hit the same file and the count below could not be
    // reached.
    if (std::filesystem::equivalent(IO::PathFromUtf8(first.PathOf("b.qbm")), IO::PathFromUtf8(first.PathOf("B.qbm"))))
        GTEST_SKIP() << "the file system folds letter case: b.qbm and B.qbm are one file";

    Host host;
    EXPECT_TRUE(host.LoadLibraryFolders({first.Folder(), second.Folder()}).empty());

    // The host's generic object comes first; "R" < "S" < "a" < "b" by byte, the umlaut's
    // UTF-8 bytes after "c".
    ASSERT_EQ(host.Library().Count(), 7);
    EXPECT_EQ(FileNameAt(host, 1), kvhost::kGenericObjectFileName);
    EXPECT_EQ(FileNameAt(host, 2), "B.qbm");
    EXPECT_EQ(FileNameAt(host, 3), "z.qbm");
    EXPECT_EQ(FileNameAt(host, 4), "Schr\xE4nke.qbm");  // Windows-1252 in the record
    EXPECT_EQ(FileNameAt(host, 5), "a.qbm");
    EXPECT_EQ(FileNameAt(host, 6), "b.qbm");
    EXPECT_EQ(FileNameAt(host, 7), "0.qbm");
}

// The load tells how far it got, folder by folder, refused files included; a reload
// counts afresh.
TEST(LibraryLoadTest, TheLoadTellsItsProgressInFilesReadOfAllFound)
{
    TestLibrary first, second;
    first.Add(PartSpec("a.qbm"));
    first.AddBytes("kaputt.qbm", {'x'});
    second.Add(PartSpec("b.qbm"));
    second.Add(PartSpec("c.qbm"));
    using Step = std::pair<size_t, size_t>;
    // Declared before the host, so that it outlives the callback that holds a reference to it.
    std::vector<Step> told;
    Host host;
    host.Library().SetLoadProgress([&](size_t read, size_t all) { told.emplace_back(read, all); });
    EXPECT_EQ(host.LoadLibraryFolders({first.Folder(), second.Folder()}).size(), 1u);
    // Each folder opens with a step that raises only the total: {0, 2} for the first and {2, 4}
    // for the second. The total therefore covers just the folders reached so far, and can grow
    // while the count stands still. The refused kaputt.qbm is the second file read and gives {2,
    // 2}.
    EXPECT_EQ(told, (std::vector<Step>{{0, 2}, {1, 2}, {2, 2}, {2, 4}, {3, 4}, {4, 4}}));

    told.clear();
    host.ReloadLibrary();
    // A count that went on from the first load would begin at 4 here and not at 0.
    EXPECT_EQ(told.front(), Step(0, 2));
    EXPECT_EQ(told.back(), Step(4, 4));
}

TEST(LibraryLoadTest, AMalformedFileIsRefusedWithItsNameAndTheRestLoads)
{
    std::vector<uint8_t> good = kvhost::EncodeLibPartFile(PartSpec("x.qbm").Length("A", 1).Build());
    std::vector<uint8_t> wrongMark = good;
    wrongMark[0] = 'X';
    std::vector<uint8_t> sectionOutside = good;
    sectionOutside[128 + 4] = 0xFF;  // the first section's offset, far beyond the end
    sectionOutside[128 + 5] = 0xFF;
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"leer.qbm", {}},
        {"abgeschnitten.qbm", std::vector<uint8_t>(good.begin(), good.begin() + 100)},
        {"falsche-marke.qbm", wrongMark},
        {"ausserhalb.qbm", sectionOutside},
    };
    TestLibrary library;
    library.Add(PartSpec("gut.qbm"));
    for (const Case& c : cases)
        library.AddBytes(c.file, c.bytes);

    Host host;
    std::vector<std::string> problems = host.LoadLibraryFolders({library.Folder()});

    ASSERT_EQ(problems.size(), std::size(cases));
    for (const Case& c : cases) {
        const std::string path = library.PathOf(c.file);
        bool named = false;
        for (const std::string& problem : problems)
            named = named || (problem.rfind(path, 0) == 0 && problem.size() > path.size() + 2);
        EXPECT_TRUE(named) << c.file << " is not named with a fault";
        EXPECT_EQ(host.Library().FindByFileName(c.file), 0) << c.file;
    }
    EXPECT_NE(host.Library().FindByFileName("gut.qbm"), 0);
}

// Code that keeps an index across a reload must still reach the same part. The test removes b.qbm,
// changes a.qbm and adds 0-neu.qbm between two loads, then brings b.qbm back for a third.
TEST(LibraryLoadTest, AReloadKeepsTheIndicesOfExistingPartsAndAppendsNewOnes)
{
    TestLibrary library;
    library.Add(PartSpec("a.qbm").Length("A", 1));
    library.Add(PartSpec("b.qbm"));
    library.Add(PartSpec("c.qbm"));
    Host host;
    host.LoadLibraryFolders({library.Folder()});
    const int32_t a = host.Library().FindByFileName("a.qbm");
    const int32_t b = host.Library().FindByFileName("b.qbm");
    const int32_t c = host.Library().FindByFileName("c.qbm");
    const int32_t count = host.Library().Count();

    std::filesystem::remove(library.PathOf("b.qbm"));
    library.Add(PartSpec("0-neu.qbm"));  // sorts first, still appended
    // Writes over the a.qbm from above; only the value of A differs, which tells the old content
    // from the new.
    library.Add(PartSpec("a.qbm").Length("A", 2));
    gNotified.clear();
    // Set only after the first load, so that the list holds what the reload sends and nothing
    // else.
    host.SetNotificationHandler(Record);
    EXPECT_TRUE(host.ReloadLibrary().empty());

    // One notification with 0 stands for the whole reload; there is none for each part that went,
    // changed or came.
    EXPECT_EQ(gNotified, std::vector<int32_t>{0});
    EXPECT_EQ(host.Library().FindByFileName("a.qbm"), a);
    EXPECT_EQ(host.Library().FindByFileName("c.qbm"), c);
    EXPECT_EQ(host.Library().FindByFileName("0-neu.qbm"), count + 1);
    // The vanished part still counts. With the generic object, a, b and c the count was 4; the new
    // part gets index 5 and the count becomes 5, although only four parts are left. A loop from 1
    // to Count must therefore expect a null from Get.
    EXPECT_EQ(host.Library().Count(), count + 1);
    // The vanished part leaves its index empty: nothing reports it.
    EXPECT_EQ(host.Library().Get(b), nullptr);
    EXPECT_EQ(host.Library().FindByFileName("b.qbm"), 0);
    // Asks again through the calls an add-on uses: there an empty index is an error code other
    // than 0, not an empty record.
    HostCalls calls(host);
    kvsdk::LibPartRecord rec{};
    rec.index = b;
    EXPECT_NE(calls.GetLibPart(&rec), 0);
    // The changed part shows its new content under its old index.
    double valueA = 0;
    int32_t n = 0;
    // The call fills this handle with a list that the caller then owns, hence the release after
    // the check.
    QBHandle list = nullptr;
    ASSERT_EQ(calls.Call<kvsdk::GetLibPartParamsFn>(kvsdk::kSlotGetLibPartParams, a, &valueA, nullptr, &n, &list), 0);
    EXPECT_EQ(valueA, 2.0);
    kvhost::ReleaseParamRecords(&list);

    // A file that returns takes its index back.
    library.Add(PartSpec("b.qbm"));
    host.ReloadLibrary();
    // The part fills its empty place again, so nothing is appended and the count stays as it was.
    EXPECT_EQ(host.Library().FindByFileName("b.qbm"), b);
    EXPECT_EQ(host.Library().Count(), count + 1);
}

// A link to a part is no second part: the part loads once, under its own file's path,
// at the index its own path gives it, however the links sort; the link gets a note. A
// file that only links reach loads once, under the first of them.
TEST(LibraryLoadTest, EachRealFileLoadsOnceUnderItsOwnPathAndEachLinkToItGetsANote)
{
    TestLibrary library, elsewhere;
    if (!CanMakeLinks(library.Folder()))
        GTEST_SKIP() << "this file system makes no links";
    namespace fs = std::filesystem;
    // Add returns the path of the file it wrote, which serves both as the target of the links and
    // as the text expected in the notes.
    const std::string macro = library.Add(PartSpec("Makros/Regal-Sammlung.qbm"));
    const std::string type = library.Add(PartSpec("Kisten/Kiste.qbm"));
    const std::string foreign = elsewhere.Add(PartSpec("Fremd.qbm"));
    fs::create_symlink(macro, library.PathOf("A-Sammlung.qbm"));  // sorts before its target
    fs::create_symlink(type, library.PathOf("Kisten/Zz-Kiste.qbm"));
    fs::create_symlink(library.PathOf("A-Sammlung.qbm"), library.PathOf("Kisten/B-Sammlung.qbm"));  // a link to a link
    // The target lies outside the loaded folder, so it has no path of its own there. Fremd-1.qbm
    // sorts first and gives the part its name; Fremd-2.qbm gets a note that calls it the same
    // file, not a link.
    fs::create_symlink(foreign, library.PathOf("Fremd-1.qbm"));
    fs::create_symlink(foreign, library.PathOf("Fremd-2.qbm"));

    Host host;
    std::vector<std::string> notes;
    EXPECT_TRUE(host.LoadLibraryFolders({library.Folder()}, &notes).empty());
    const std::string once = "; the part loads once, under that path";
    // The notes come in the order of the links' relative paths. Kisten/B-Sammlung.qbm points to
    // another link, but its note names the real file at the end of the chain.
    const std::vector<std::string> expected = {
        library.PathOf("A-Sammlung.qbm") + ": a link to " + macro + once,
        library.PathOf("Fremd-2.qbm") + ": the same file as " + library.PathOf("Fremd-1.qbm") + once,
        library.PathOf("Kisten/B-Sammlung.qbm") + ": a link to " + macro + once,
        library.PathOf("Kisten/Zz-Kiste.qbm") + ": a link to " + type + once,
    };
    EXPECT_EQ(notes, expected);
    // The generic object, then by relative path: Fremd-1, Kisten/Kiste, Makros/Regal-Sammlung.
    ASSERT_EQ(host.Library().Count(), 4);
    EXPECT_EQ(FileNameAt(host, 2), "Fremd-1.qbm");
    EXPECT_EQ(FileNameAt(host, 3), "Kiste.qbm");
    EXPECT_EQ(FileNameAt(host, 4), "Regal-Sammlung.qbm");
    // The path is that of the real file, although A-Sammlung.qbm was met before it.
    EXPECT_EQ(host.Library().Get(4)->path, macro);
    // A link's name finds nothing, so a call by name has to use the name the part was loaded
    // under.
    for (const char* link : {"A-Sammlung.qbm", "B-Sammlung.qbm", "Zz-Kiste.qbm", "Fremd-2.qbm"})
        EXPECT_EQ(host.Library().FindByFileName(link), 0) << link;

    notes.clear();
    EXPECT_TRUE(host.ReloadLibrary(&notes).empty());
    EXPECT_EQ(notes, expected) << "a reload says it again";
    EXPECT_EQ(host.Library().Count(), 4);
    EXPECT_EQ(host.Library().FindByFileName("Regal-Sammlung.qbm"), 4);
}

// A library folder given again, by a link or another spelling of its path, is the same
// folder: its parts load once, from the first, and the others get a note.
TEST(LibraryLoadTest, ALibraryFolderGivenTwiceLoadsOnce)
{
    TestLibrary library, other;
    if (!CanMakeLinks(library.Folder()))
        GTEST_SKIP() << "this file system makes no links";
    library.Add(PartSpec("Regal.qbm"));
    other.Add(PartSpec("Tisch.qbm"));
    const std::string link = other.PathOf("Verweis");
    std::filesystem::create_directory_symlink(library.Folder(), link);
    const std::string spelled = library.Folder() + "/./";

    Host host;
    std::vector<std::string> notes;
    EXPECT_TRUE(host.LoadLibraryFolders({library.Folder(), link, spelled}, &notes).empty());
    EXPECT_EQ(notes, (std::vector<std::string>{link + ": the same folder as " + library.Folder() + ", loaded once",
                                               spelled + ": the same folder as " + library.Folder() + ", loaded once"}));
    EXPECT_EQ(host.Library().Count(), 2) << "the generic object and Regal.qbm";
    EXPECT_EQ(host.Library().Folders(), std::vector<std::string>{library.Folder()});
    notes.clear();
    EXPECT_TRUE(host.LoadLibraryFolders({other.Folder()}, &notes).empty());
    EXPECT_EQ(notes, std::vector<std::string>{link + ": a link to the folder " + library.Folder() +
                                              " of the library; its parts load there"})
        << "the scan does not follow the link to the folder in it";
    EXPECT_EQ(host.Library().Count(), 3);
}

// The load goes through no folder link: a link to a folder of the library (a second
// name for it, or a loop back up) gets a note, and the parts load once, in their own
// folder; the library is read whole.
TEST(LibraryLoadTest, AFolderLinkToAFolderOfTheLibraryGetsANoteAndItsPartsLoadOnce)
{
    TestLibrary library;
    if (!CanMakeLinks(library.Folder()))
        GTEST_SKIP() << "this file system makes no links";
    library.Add(PartSpec("Regale/Regal.qbm"));
    library.Add(PartSpec("Kisten/Kiste.qbm"));
    std::filesystem::create_directory_symlink(library.PathOf("Regale"), library.PathOf("Kisten/Regale"));
    std::filesystem::create_directory_symlink(library.Folder(), library.PathOf("Regale/Zurueck"));

    Host host;
    std::vector<std::string> notes;
    EXPECT_EQ(host.LoadLibraryFolders({library.Folder()}, &notes), std::vector<std::string>{});
    std::sort(notes.begin(), notes.end());
    EXPECT_EQ(notes, (std::vector<std::string>{
                         library.PathOf("Kisten/Regale") + ": a link to the folder " + library.PathOf("Regale") +
                             " of the library; its parts load there",
                         library.PathOf("Regale/Zurueck") + ": a link to the folder " + library.Folder() +
                             " of the library; its parts load there"}));
    EXPECT_EQ(host.Library().Count(), 3) << "the generic object, Regal.qbm and Kiste.qbm";
    EXPECT_EQ(host.Library().Get(host.Library().FindByFileName("Regal.qbm"))->path, library.PathOf("Regale/Regal.qbm"));
    EXPECT_TRUE(host.Library().UnreadPaths().empty());
}

TEST(LibraryLoadTest, TheTemplateEmbeddedInTheAddOnLoadsWithItsUniqueIDAndNoLocation)
{
    Host host;
    std::string error;
    // Returns the new index, or 0 with the reason in error. No part has index 0, so the two cannot
    // be confused.
    const int32_t index = host.AddEmbeddedFile(TemplateFile(), &error);
    ASSERT_NE(index, 0) << error;
    HostCalls calls(host);
    kvsdk::LibPartRecord rec{};
    rec.index = index;
    ASSERT_EQ(calls.GetLibPart(&rec), 0);
    EXPECT_STREQ(rec.unID, "{45237781-4C89-5F9A-C9F8-D642AEB5EA59}-{329AE227-2DB2-856A-01CD-F242AEE7B026}");
    EXPECT_STREQ(rec.name, "Mirelo-Vorlage");
    EXPECT_STREQ(rec.fileName, "Mirelo-Vorlage.qbm");
    // The part comes from the module and not from a library folder, so there is no place on the
    // disk to give; a caller must expect the null.
    EXPECT_EQ(rec.location, nullptr);

    // Three bytes are too few for a part file. The error must name the file, as the index 0 alone
    // does not tell which one failed.
    kvhost::EmbeddedFile broken{"Kaputt.qbm", 7, {1, 2, 3}};
    EXPECT_EQ(host.AddEmbeddedFile(broken, &error), 0);
    EXPECT_NE(error.find("Kaputt.qbm"), std::string::npos);
}

// A file whose name the library cannot hold would be listed and called under another
// name (a "?" for each character it cannot hold): it is refused, and the message shows
// the name's odd bytes escaped. So is a folder of such a name ("Ordner?"), named once,
// with the parts in it and below it.
TEST(LibraryLoadTest, AFileWhoseNameTheLibraryCannotHoldIsRefusedWithItsName)
{
    // The fifth value is left out for files and defaults to "file"; the rows whose folder name is
    // at fault set "folder", and their second value then ends at that folder.
    struct Case {
        const char* file;      // the bytes of the name on the disk
        // Invalid bytes and control characters are shown as escapes, hence the doubled backslash.
        // Valid characters that Windows-1252 lacks stay as they are. C2 9D is valid UTF-8, but
        // stands for a control character, so both of its bytes are escaped.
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
    // Tries one of the table's names before any is written, since Add could not make those files
    // on such a system.
    if (!CanNameAFile(library.Folder(), "Regal\x1B[31m.qbm"))
        GTEST_SKIP() << "file names on Windows are UTF-16 and take no control characters: none of these names can be made";
    library.Add(PartSpec("Schr\xC3\xA4nke.qbm"));
    library.Add(PartSpec("Ordner\xE4/Unten/Brett.qbm"));  // the folder is named once
    for (const Case& c : cases)
        library.Add(PartSpec(c.file));

    Host host;
    std::vector<std::string> expected;
    // Joined by hand and not with PathOf, because the message holds the escaped form of the name
    // and not its bytes on the disk.
    for (const Case& c : cases)
        expected.push_back(library.Folder() + "/" + c.shown + ": the " + c.what + " name " + c.fault);
    std::vector<std::string> problems = host.LoadLibraryFolders({library.Folder()});
    // Both sides are sorted, so the test does not depend on the order in which faults are
    // reported.
    std::sort(problems.begin(), problems.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(problems, expected);
    EXPECT_EQ(host.Library().Count(), 2) << "the generic object and Schr\xC3\xA4nke.qbm";
    // The search takes the name in Windows-1252, where the umlaut is the single byte E4. The file
    // found is the one stored with C3 A4; the one with a bare E4 on the disk was refused, as the
    // count of 2 shows.
    EXPECT_NE(host.Library().FindByFileName("Schr\xE4nke.qbm"), 0);
    for (const char* unheld : {"Regal ?.qbm", "Regal ??.qbm", "Regal ???.qbm", "Kiste.qbm", "Brett.qbm"})
        EXPECT_EQ(host.Library().FindByFileName(unheld), 0) << unheld;
}

TEST(LibraryLoadTest, NamesThatDifferOnlyInLetterCaseGetANoteNamingTheOneASearchFinds)
{
    TestLibrary first, second;
    if (FoldsLetterCase(first.Folder()))
        GTEST_SKIP() << "the file system folds letter case: names that differ only in it are one file";
    // The names are compared without their folders, so Ablage/REGAL.qbm clashes with the two files
    // beside it.
    for (const char* name : {"Regal.qbm", "regal.qbm", "Ablage/REGAL.qbm", "T\xC3\xBCr.qbm", "Tisch.qbm"})
        first.Add(PartSpec(name));
    // Letter case is folded for the umlaut too (C3 9C against C3 BC) and across folders, so this
    // one clashes with a part of the first library. Tuer.qbm is another name and gets no note.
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
    // Emptied so that the three notes counted next are those of the reload alone.
    notes.clear();
    host.ReloadLibrary(&notes);
    EXPECT_EQ(notes.size(), 3u) << "a reload says it again";
}

TEST(LibraryLoadTest, AFolderThatCannotBeReadIsNamedWithTheReasonAndTheOthersLoad)
{
    TestLibrary library;
    if (!CanCloseFoldersToReading(library.Folder()))
        GTEST_SKIP() << kNoClosedFolders;
    // c.qbm lies one level below the folder to be closed: that folder gets a single problem, and
    // nothing is said of Tief, which the scan cannot reach.
    for (const char* name : {"A/a.qbm", "Gesperrt/b.qbm", "Gesperrt/Tief/c.qbm", "Z/z.qbm"})
        library.Add(PartSpec(name));
    const std::string locked = library.PathOf("Gesperrt");
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    // Declared outside the block, so that the list is still there after the host has ended and the
    // folder is open again.
    std::vector<std::string> problems;
    {
        FolderRightsHold rights;
        Host host;
        problems = host.LoadLibraryFolders({library.Folder()});
        EXPECT_NE(host.Library().FindByFileName("a.qbm"), 0);
        EXPECT_NE(host.Library().FindByFileName("z.qbm"), 0);
        EXPECT_EQ(host.Library().FindByFileName("b.qbm"), 0);
    }
    // Without its rights the folder could be neither listed nor emptied when the test's files are
    // cleared away.
    chmod(locked.c_str(), 0755);
    EXPECT_EQ(problems, std::vector<std::string>{locked + ": the folder cannot be read (Permission denied)"});
}

TEST(LibraryLoadTest, ALibraryFolderThatIsNoneOrCannotBeReadIsNamedWithWhatIsWrong)
{
    TestLibrary library, lockedLibrary;
    if (!CanCloseFoldersToReading(library.Folder()))
        GTEST_SKIP() << kNoClosedFolders;
    library.Add(PartSpec("a.qbm"));
    lockedLibrary.Add(PartSpec("b.qbm"));
    // Here the library folder itself is closed, not one inside it, so the load has nothing to go
    // on with.
    const std::string locked = lockedLibrary.Folder();
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    // An empty fault marks the folder that can be read. A path that goes on below a file counts as
    // missing, not as "not a folder".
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
        // Fresh lists for each case, so that a problem from one row cannot show up in the next.
        std::vector<std::string> paths, problems;
        // The first character of the fault is 0 only when the text is empty, so success is
        // expected for the readable folder alone. In the other cases FindPartFiles returns false
        // and adds one problem: the folder, a colon and the same text that FolderFault gives.
        EXPECT_EQ(kvhost::FindPartFiles(c.folder, &paths, &problems), *c.fault == 0) << c.folder;
        EXPECT_EQ(problems, *c.fault ? std::vector<std::string>{c.folder + ": " + c.fault} : std::vector<std::string>{});
    }
    chmod(locked.c_str(), 0755);
}

} // namespace
