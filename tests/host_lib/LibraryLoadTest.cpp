// Loading library folders: order, refusal of malformed files, reload.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "FileSystemAbilities.h"
#include "HostCalls.h"
#include "TemplatePart.h"
#include "TestLibrary.h"
#include "kvhost/library/BuiltInParts.h"
#include "kvhost/library/FolderScan.h"
#include "kvhost/part/ParamRecords.h"
#include "kvplatform/IO.h"

namespace {

using namespace kvtest;
using kvhost::Host;

// The notification handler is a plain function and can carry no state, so what it receives is kept
// here. A test that reads it has to clear it first.
std::vector<int32_t> gNotified;
int32_t Record(int32_t, int32_t param)
{
    gNotified.push_back(param);
    return 0;
}

// An index may be empty, and then Get returns null; the placeholder makes a failed comparison
// readable. The name is in Windows-1252, not UTF-8.
std::string FileNameAt(const Host& host, int32_t index)
{
    const kvhost::LibraryPart* part = host.Library().Get(index);
    return part ? part->fileName : "<none>";
}

TEST(LibraryLoadTest, FoldersLoadInTheOrderGivenAndFilesInTheByteOrderOfTheirRelativePaths)
{
    TestLibrary first, second;
    // Added out of order, so that neither the order of creation nor the order of this list can
    // pass for the sorted one.
    for (const char* name : {"b.qbm", "Regale/z.qbm", "a.qbm", "Schr\xC3\xA4nke.qbm", "B.qbm"})
        first.Add(PartSpec(name));
    // Not a .qbm file: it must be neither loaded nor reported as a problem.
    first.AddBytes("Liesmich.txt", {'x'});
    second.Add(PartSpec("0.qbm"));
    // With letter case folded, the second of the two would have replaced the first, and the count
    // below would be one short.
    if (std::filesystem::equivalent(IO::PathFromUtf8(first.PathOf("b.qbm")), IO::PathFromUtf8(first.PathOf("B.qbm"))))
        GTEST_SKIP() << "the file system folds letter case: b.qbm and B.qbm are one file";

    Host host;
    EXPECT_TRUE(host.LoadLibraryFolders({first.Folder(), second.Folder()}).empty());

    // The host's generic object comes first; "R" < "S" < "a" < "b" by byte, the umlaut's
    // UTF-8 bytes after "c".
    ASSERT_EQ(host.Library().Count(), 7);
    EXPECT_EQ(FileNameAt(host, 1), kvhost::kGenericObjectFileName);
    EXPECT_EQ(FileNameAt(host, 2), "B.qbm");
    // Sorted by its relative path "Regale/z.qbm", but recorded under the bare file name.
    EXPECT_EQ(FileNameAt(host, 3), "z.qbm");
    EXPECT_EQ(FileNameAt(host, 4), "Schr\xE4nke.qbm");  // Windows-1252 in the record
    EXPECT_EQ(FileNameAt(host, 5), "a.qbm");
    EXPECT_EQ(FileNameAt(host, 6), "b.qbm");
    // "0" sorts before all the names of the first folder, yet the part comes last: the order of
    // the folders goes before the order of the names.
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
    // Declared before the host because the progress callback keeps a reference to it; it is
    // destroyed after the host.
    std::vector<Step> told;
    Host host;
    host.Library().SetLoadProgress([&](size_t read, size_t all) { told.emplace_back(read, all); });
    EXPECT_EQ(host.LoadLibraryFolders({first.Folder(), second.Folder()}).size(), 1u);
    // The total grows as each folder is reached: two files in the first, and two more once the
    // second is scanned. That is why {2, 2} is followed by {2, 4}, where nothing new has been
    // read. The refused file counts as read.
    EXPECT_EQ(told, (std::vector<Step>{{0, 2}, {1, 2}, {2, 2}, {2, 4}, {3, 4}, {4, 4}}));

    told.clear();
    host.ReloadLibrary();
    EXPECT_EQ(told.front(), Step(0, 2));
    EXPECT_EQ(told.back(), Step(4, 4));
}

TEST(LibraryLoadTest, AMalformedFileIsRefusedWithItsNameAndTheRestLoads)
{
    std::vector<uint8_t> good = kvhost::WriteLibPartFile(PartSpec("x.qbm").Length("A", 1).Build());
    std::vector<uint8_t> wrongMark = good;
    wrongMark[0] = 'X';
    std::vector<uint8_t> sectionOutside = good;
    // The section table starts at byte 128, after the header. Two bytes of 0xFF put the offset at
    // 65535 or more.
    sectionOutside[128 + 4] = 0xFF;  // the first section's offset, far beyond the end
    sectionOutside[128 + 5] = 0xFF;
    // One file for each way to fail: nothing at all, an end inside the 128-byte header, a wrong
    // first byte, and a section that lies outside the file.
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

    // One problem for each bad file and none for the good one.
    ASSERT_EQ(problems.size(), std::size(cases));
    for (const Case& c : cases) {
        const std::string path = library.PathOf(c.file);
        bool named = false;
        // The order of the problems is left open. One has to start with the full path and go on
        // for more than the two characters of ": ", so that a fault is really given.
        for (const std::string& problem : problems)
            named = named || (problem.rfind(path, 0) == 0 && problem.size() > path.size() + 2);
        EXPECT_TRUE(named) << c.file << " is not named with a fault";
        EXPECT_EQ(host.Library().FindByFileName(c.file), 0) << c.file;
    }
    EXPECT_NE(host.Library().FindByFileName("gut.qbm"), 0);
}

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
    // The generic object and three parts, so 4.
    const int32_t count = host.Library().Count();

    std::filesystem::remove(library.PathOf("b.qbm"));
    library.Add(PartSpec("0-neu.qbm"));  // sorts first, still appended
    // Replaces the first a.qbm under the same name; only the value of A differs.
    library.Add(PartSpec("a.qbm").Length("A", 2));
    gNotified.clear();
    // Set after the first load, so only the reload can be recorded. The whole reload must send one
    // notification, with parameter 0, not one for each part.
    host.SetNotificationHandler(Record);
    EXPECT_TRUE(host.ReloadLibrary().empty());

    EXPECT_EQ(gNotified, std::vector<int32_t>{0});
    EXPECT_EQ(host.Library().FindByFileName("a.qbm"), a);
    EXPECT_EQ(host.Library().FindByFileName("c.qbm"), c);
    EXPECT_EQ(host.Library().FindByFileName("0-neu.qbm"), count + 1);
    // The count includes the index that b.qbm left empty. It is the highest index in use, not the
    // number of parts present, so a loop up to it must expect null from Get.
    EXPECT_EQ(host.Library().Count(), count + 1);
    // The vanished part leaves its index empty: nothing reports it.
    EXPECT_EQ(host.Library().Get(b), nullptr);
    EXPECT_EQ(host.Library().FindByFileName("b.qbm"), 0);
    HostCalls calls(host);
    kvsdk::LibPartRecord rec{};
    rec.index = b;
    // An add-on that asks for the empty index gets an error code, not an empty record.
    EXPECT_NE(calls.GetLibPart(&rec), 0);
    // The changed part shows its new content under its old index.
    double valueA = 0;
    int32_t n = 0;
    QBHandle list = nullptr;
    ASSERT_EQ(calls.Call<kvsdk::GetLibPartParamsFn>(kvsdk::kSlotGetLibPartParams, a, &valueA, nullptr, &n, &list), 0);
    EXPECT_EQ(valueA, 2.0);
    // The call hands the parameter list over to its caller, who has to release it.
    kvhost::ReleaseParamRecords(&list);

    // A file that returns takes its index back.
    library.Add(PartSpec("b.qbm"));
    host.ReloadLibrary();
    // The old index is still kept for the file name, so nothing is appended and the count stays at
    // 5.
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
    const std::string macro = library.Add(PartSpec("Makros/Regal-Sammlung.qbm"));
    const std::string type = library.Add(PartSpec("Kisten/Kiste.qbm"));
    // Lies outside the library folder, so the load can reach it only through the two links below.
    const std::string foreign = elsewhere.Add(PartSpec("Fremd.qbm"));
    fs::create_symlink(macro, library.PathOf("A-Sammlung.qbm"));  // sorts before its target
    fs::create_symlink(type, library.PathOf("Kisten/Zz-Kiste.qbm"));
    // The note expected for this one names the macro's own file at the end of the chain, not the
    // link in between.
    fs::create_symlink(library.PathOf("A-Sammlung.qbm"), library.PathOf("Kisten/B-Sammlung.qbm"));  // a link to a link
    fs::create_symlink(foreign, library.PathOf("Fremd-1.qbm"));
    fs::create_symlink(foreign, library.PathOf("Fremd-2.qbm"));

    Host host;
    std::vector<std::string> notes;
    EXPECT_TRUE(host.LoadLibraryFolders({library.Folder()}, &notes).empty());
    const std::string once = "; the part loads once, under that path";
    // The notes come in the order of the links' relative paths. Fremd-1.qbm has none, because the
    // file behind it loads under that link; Fremd-2.qbm is then called the same file, not a link
    // to it.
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
    // A-Sammlung.qbm sorts first, yet the part stands at index 4 with its real path. A link
    // affects neither its place nor its name.
    EXPECT_EQ(host.Library().Get(4)->path, macro);
    for (const char* link : {"A-Sammlung.qbm", "B-Sammlung.qbm", "Zz-Kiste.qbm", "Fremd-2.qbm"})
        EXPECT_EQ(host.Library().FindByFileName(link), 0) << link;

    // Cleared so that the notes compared next are those of the reload alone.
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
    // The link lies inside the second library's folder, so it serves twice: given as a folder
    // itself, and met later during the scan of that folder.
    const std::string link = other.PathOf("Verweis");
    std::filesystem::create_directory_symlink(library.Folder(), link);
    const std::string spelled = library.Folder() + "/./";

    Host host;
    std::vector<std::string> notes;
    EXPECT_TRUE(host.LoadLibraryFolders({library.Folder(), link, spelled}, &notes).empty());
    // Each note names the folder as it was given, not its resolved path, so the user finds their
    // own spelling in it.
    EXPECT_EQ(notes, (std::vector<std::string>{link + ": the same folder as " + library.Folder() + ", loaded once",
                                               spelled + ": the same folder as " + library.Folder() + ", loaded once"}));
    EXPECT_EQ(host.Library().Count(), 2) << "the generic object and Regal.qbm";
    EXPECT_EQ(host.Library().Folders(), std::vector<std::string>{library.Folder()});
    notes.clear();
    // A second load adds to what is there: the generic object, Regal.qbm and now Tisch.qbm, 3 in
    // all.
    EXPECT_TRUE(host.LoadLibraryFolders({other.Folder()}, &notes).empty());
    EXPECT_TRUE(notes.empty()) << "the scan does not follow the link to the folder in it";
    EXPECT_EQ(host.Library().Count(), 3);
}

TEST(LibraryLoadTest, TheTemplateEmbeddedInTheAddOnLoadsWithItsUniqueIDAndNoLocation)
{
    Host host;
    std::string error;
    // Returns the new part's index, or 0 with the reason in the error text.
    const int32_t index = host.AddEmbeddedFile(TemplateFile(), &error);
    ASSERT_NE(index, 0) << error;
    HostCalls calls(host);
    kvsdk::LibPartRecord rec{};
    // The index is the request; the call fills in the rest of the record.
    rec.index = index;
    ASSERT_EQ(calls.GetLibPart(&rec), 0);
    EXPECT_STREQ(rec.unID, "{45237781-4C89-5F9A-C9F8-D642AEB5EA59}-{329AE227-2DB2-856A-01CD-F242AEE7B026}");
    EXPECT_STREQ(rec.name, "Mirelo-Vorlage");
    EXPECT_STREQ(rec.fileName, "Mirelo-Vorlage.qbm");
    // The part has no file on disk, so code that reads a location has to expect null.
    EXPECT_EQ(rec.location, nullptr);

    kvhost::EmbeddedFile broken{"Kaputt.qbm", 7, {1, 2, 3}};
    // Three bytes are too few for a part file. The refusal names the file, as it does for one read
    // from a folder.
    EXPECT_EQ(host.AddEmbeddedFile(broken, &error), 0);
    EXPECT_NE(error.find("Kaputt.qbm"), std::string::npos);
}

} // namespace
