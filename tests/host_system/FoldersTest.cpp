// What is at a path, folder listings and walks, making and removing folders, and real
// locations, as system/ answers them; above all what it answers where the system
// refuses.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "FileSystemAbilities.h"
#include "FolderRightsHold.h"
#include "TempFolder.h"
#include "kvhost/system/Folders.h"
#include "kvplatform/IO.h"

namespace kvhost {
namespace {

namespace fs = std::filesystem;
using kvtest::CanCloseFoldersToReading;
using kvtest::CanMakeLinks;

// Names are put together as UTF-8 strings, while the folder functions and std::filesystem take a
// Path, so each name is converted here before it reaches them.
Path P(const std::string& path) { return IO::PathFromUtf8(path); }

// The entries a walk shows, relative to `root`, "/" between folders.
std::vector<std::string> Relative(const std::vector<FolderEntry>& entries, const std::string& root)
{
    std::vector<std::string> names;
    // lexically_relative works on the text of the path alone and never touches the disk, so a link
    // keeps its own name instead of its target's. With root "/t", the entry "/t/A/B/c.txt" becomes
    // "A/B/c.txt".
    for (const FolderEntry& entry : entries)
        names.push_back(entry.path.lexically_relative(P(root)).generic_string());
    return names;
}

TEST(Folders, TellWhatIsAtAPathAndWhatALinkLeadsTo)
{
    TempFolder dir;
    dir.Write("Datei", "x");
    fs::create_directory(P(dir / "Ordner"));
    const bool links = CanMakeLinks(dir.path());
    if (links) {
        fs::create_symlink(P(dir / "Datei"), P(dir / "ZuDatei"));
        fs::create_directory_symlink(P(dir / "Ordner"), P(dir / "ZuOrdner"));
        // Making a link does not need its target to exist, so this one leads nowhere from the
        // start.
        fs::create_symlink(P(dir / "fehlt"), P(dir / "Nirgends"));
    }
    // `entry` is the kind of what stands at the path itself, `target` the kind after links are
    // followed; the two differ only in the link rows.
    struct Case {
        const char* name;
        bool link;
        EntryKind entry, target;
    } cases[] = {
        {"Datei", false, EntryKind::File, EntryKind::File},
        {"Ordner", false, EntryKind::Folder, EntryKind::Folder},
        {"fehlt", false, EntryKind::NotThere, EntryKind::NotThere},
        {"fehlt/tiefer", false, EntryKind::NotThere, EntryKind::NotThere},
        {"ZuDatei", true, EntryKind::Link, EntryKind::File},
        {"ZuOrdner", true, EntryKind::Link, EntryKind::Folder},
        {"Nirgends", true, EntryKind::Link, EntryKind::NotThere},
    };
    for (const Case& c : cases) {
        // Without links these names were never made, and the rows would find NotThere where they
        // expect Link.
        if (c.link && !links)
            continue;
        const Path path = P(dir / c.name);
        EXPECT_EQ(KindOfEntry(path), c.entry) << c.name;
        EXPECT_EQ(KindOfTarget(path), c.target) << c.name;
        // Both answers go by the target: "ZuOrdner" counts as a folder, and "Nirgends" does not
        // exist although the link itself is there.
        EXPECT_EQ(IsFolder(path), c.target == EntryKind::Folder) << c.name;
        EXPECT_EQ(Exists(path), c.target != EntryKind::NotThere) << c.name;
    }
}

TEST(Folders, AListingGivesEachEntryWithItsKindAndARefusalWithTheSystemsReason)
{
    TempFolder dir;
    dir.Write("Datei", "x");
    dir.Write("Ordner/innen", "y");
    std::vector<FolderEntry> entries;
    std::string reason;
    ASSERT_TRUE(ListFolder(P(dir.path()), &entries, &reason)) << reason;
    // A listing goes one level deep: "Datei" and "Ordner" count, "Ordner/innen" does not.
    ASSERT_EQ(entries.size(), 2u);
    for (const FolderEntry& entry : entries)
        EXPECT_EQ(entry.kind, entry.path.filename() == "Ordner" ? EntryKind::Folder : EntryKind::File);

    struct Case {
        const char* name;
        const char* reason;
    } refusals[] = {
        {"fehlt", "No such file or directory"},
        {"Datei", "Not a directory"},
    };
    for (const Case& c : refusals) {
        // The listing above left two entries behind; clearing both results makes each case answer
        // for its own call.
        entries.clear();
        reason.clear();
        EXPECT_FALSE(ListFolder(P(dir / c.name), &entries, &reason)) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
        EXPECT_TRUE(entries.empty()) << c.name;
    }
}

TEST(Folders, AFolderClosedToReadingIsRefusedAndWhatLiesInItCannotBeTold)
{
    TempFolder dir;
    if (!CanCloseFoldersToReading(dir.path()))
        GTEST_SKIP() << "folders cannot be closed to reading here";
    dir.Write("Zu/innen", "x");
    ASSERT_EQ(chmod((dir / "Zu").c_str(), 0), 0);
    std::vector<FolderEntry> entries;
    std::string listed, told;
    EntryKind inside;
    {
        // Held for the two calls alone. Their answers are stored and compared after the block,
        // once the folder has been opened again.
        kvtest::FolderRightsHold rights;
        EXPECT_FALSE(ListFolder(P(dir / "Zu"), &entries, &listed));
        inside = KindOfTarget(P(dir / "Zu/innen"), &told);
    }
    // Opened before anything is compared, since an ordinary user could not list or empty a folder
    // of mode 0.
    chmod((dir / "Zu").c_str(), 0755);
    EXPECT_EQ(listed, "Permission denied");
    // The file does exist, so a refusal must come out as Unknown; NotThere would pass off a
    // missing permission as a missing file.
    EXPECT_EQ(inside, EntryKind::Unknown);
    EXPECT_EQ(told, "Permission denied");
}

TEST(Folders, AWalkShowsEachFolderBeforeWhatIsInItAndNotWhatALinkToAFolderHolds)
{
    TempFolder dir;
    dir.Write("A/B/c.txt", "x");
    dir.Write("A/d.txt", "y");
    dir.Write("e.txt", "z");
    const bool links = CanMakeLinks(dir.path());
    if (links)
        fs::create_directory_symlink(P(dir.path()), P(dir / "A/Zurueck"));  // back up: a walk through it never ends
    std::vector<FolderEntry> seen;
    std::string error;
    EXPECT_TRUE(WalkFolderTree(P(dir.path()), [&](const FolderEntry& entry) {
        seen.push_back(entry);
        return true;
    }, &error)) << error;
    const std::vector<std::string> names = Relative(seen, dir.path());
    // A, A/B, A/B/c.txt, A/d.txt and e.txt make five, and the link A/Zurueck is the sixth. The
    // root itself is not shown.
    EXPECT_EQ(names.size(), links ? 6u : 5u);
    // The position of a name in the walk, or names.size() for one that was not shown. Only a
    // folder and its contents are compared, as the order of siblings is left open.
    const auto at = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    EXPECT_LT(at("A"), at("A/B"));
    EXPECT_LT(at("A/B"), at("A/B/c.txt"));
    EXPECT_LT(at("A"), at("A/d.txt"));
    EXPECT_LT(at("e.txt"), std::ptrdiff_t(names.size()));
    if (links) {
        // `names` holds one name for each entry of `seen`, in the same order, so a position in one
        // serves for the other.
        EXPECT_EQ(seen[size_t(at("A/Zurueck"))].kind, EntryKind::Link);
        EXPECT_EQ(seen[size_t(at("A/Zurueck"))].target, EntryKind::Folder);
    }
}

TEST(Folders, AWalkLeavesOutAFolderItCannotListNamesItAndGoesOn)
{
    TempFolder dir;
    dir.Write("Weg/innen.txt", "x");
    dir.Write("Bleibt/innen.txt", "y");
    std::vector<std::string> seen;
    std::string error;
    // The folder goes between the listing that shows it and the listing of it.
    EXPECT_FALSE(WalkFolderTree(P(dir.path()), [&](const FolderEntry& entry) {
        // Works because a folder is shown before it is listed: by the time the walk turns to
        // "Weg", it is gone.
        if (entry.path.filename() == "Weg")
            fs::remove_all(entry.path);
        seen.push_back(entry.path.lexically_relative(P(dir.path())).generic_string());
        return true;
    }, &error));
    // The walk returns false although it went on to the end, and the error names the folder left
    // out.
    EXPECT_EQ(error, IO::Utf8FromPath(P(dir / "Weg")) + ": cannot list the folder (No such file or directory)");
    EXPECT_NE(std::find(seen.begin(), seen.end(), "Bleibt/innen.txt"), seen.end());

    size_t shown = 0;
    // Cleared so that the empty error below belongs to the second walk: being stopped by the
    // callback also returns false, but gives no reason. The first entry raises `shown` to 1, and 1
    // < 1 ends the walk.
    error.clear();
    EXPECT_FALSE(WalkFolderTree(P(dir.path()), [&](const FolderEntry&) { return ++shown < 1; }, &error));
    EXPECT_EQ(shown, 1u) << "a walk stops where it is told to";
    EXPECT_EQ(error, "");
}

TEST(Folders, MakingFoldersNamesTheFoldersMadeAndARefusalNamesTheFolder)
{
    TempFolder dir;
    std::vector<Path> made;
    std::string error;
    ASSERT_TRUE(MakeFolders(P(dir / "A/B/C"), &error, &made)) << error;
    // The deepest folder comes first, so removing them in this order finds each one empty when its
    // turn comes.
    EXPECT_EQ(made, (std::vector<Path>{P(dir / "A/B/C"), P(dir / "A/B"), P(dir / "A")}));
    made.clear();
    EXPECT_TRUE(MakeFolders(P(dir / "A/B"), &error, &made)) << "a folder there is made already";
    EXPECT_TRUE(made.empty());

    dir.Write("Datei", "x");
    // One path is itself a file, the other has a file where a parent folder is needed.
    for (const char* blocked : {"Datei", "Datei/unter"}) {
        error.clear();
        EXPECT_FALSE(MakeFolders(P(dir / blocked), &error, &made)) << blocked;
        // rfind from position 0 tests for a prefix, which leaves the system's reason in the
        // brackets open.
        EXPECT_EQ(error.rfind(IO::Utf8FromPath(P(dir / blocked)) + ": cannot create the folder (", 0), 0u) << error;
        EXPECT_TRUE(made.empty()) << blocked;
    }

    // Removal is not recursive: "A/B" stays while "C" is in it, and removing "C" leaves its parent
    // in place.
    EXPECT_FALSE(RemoveEntry(P(dir / "A/B"))) << "a folder that holds one is kept";
    EXPECT_TRUE(RemoveEntry(P(dir / "A/B/C")));
    EXPECT_FALSE(RemoveEntry(P(dir / "A/B/C"))) << "nothing is there to remove";
    EXPECT_TRUE(Exists(P(dir / "A/B")));
}

TEST(Folders, TheRealLocationFollowsLinksAsFarAsThePathExists)
{
    TempFolder dir;
    if (!CanMakeLinks(dir.path()))
        GTEST_SKIP() << "this file system makes no links";
    fs::create_directory(P(dir / "Echt"));
    fs::create_directory_symlink(P(dir / "Echt"), P(dir / "Link"));
    // The expected path starts from the resolved folder, as the temporary folder may itself lie
    // behind a link.
    const Path real = RealLocation(P(dir / "Echt"));
    ASSERT_FALSE(real.empty());
    // "Link" resolves to "Echt" and "." drops out; "neu" does not exist, so "neu/.." cancels out
    // by name and "Echt/neu.qbm" remains, a file that need not exist either.
    EXPECT_EQ(RealLocation(P(dir / "Link/./neu/../neu.qbm")), real / "neu.qbm");
    Path target;
    EXPECT_TRUE(LinkTarget(P(dir / "Link"), &target));
    EXPECT_EQ(target, P(dir / "Echt"));
    EXPECT_FALSE(LinkTarget(P(dir / "Echt"), &target)) << "a folder is no link";
}

} // namespace
} // namespace kvhost
