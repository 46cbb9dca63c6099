/*
 * Checks locations, which are compared and taken apart as paths, and files, whose write protection
 * is read from real permission bits. The LocationTest cases need nothing on disk. The FileTest
 * cases work in a temporary folder that the fixture creates and removes; MakeFile writes a file
 * there with a given mode, and an IO::File opened on it must report that mode's effect. Protection
 * and writeability are asked separately, since a missing file is neither protected nor writeable.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "FolderAccess.h"
#include "kvplatform/IO.h"

namespace {

namespace fs = std::filesystem;

// On failure the name stays empty, so the result is "" and only `error` tells why. The text is
// copied into the returned string before the temporaries it comes from are destroyed.
std::string LastName(const IO::Location& location, int32_t* error = nullptr)
{
    IO::Name name;
    const int32_t result = location.GetLastLocalName(&name);
    if (error != nullptr)
        *error = result;
    return name.ToString().ToCStr(0, -1, 0, 0);
}

TEST(LocationTest, BareNameIsWindows1252AndStoredAsUtf8)
{
    // The constructor takes a bare name in Windows-1252, so the byte 0xFC becomes the two-byte
    // UTF-8 form in GetPath. LastName gives the single byte back.
    const IO::Location location("T\xFCrgriff.qbm");
    EXPECT_EQ(location.GetPath(), "Türgriff.qbm");
    EXPECT_EQ(LastName(location), "T\xFCrgriff.qbm");

    IO::Location copy(location);
    IO::Location assigned;
    EXPECT_TRUE(assigned.IsEmpty());
    assigned = copy;
    EXPECT_EQ(assigned, location);

    std::unique_ptr<IO::Location> owned = std::make_unique<IO::Location>(location);
    owned.reset();  // through the virtual destructor, as the add-on deletes host locations
}

TEST(LocationTest, EqualWhenTheNormalPathsAreEqual)
{
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // "." and ".." parts, doubled slashes and a trailing slash do not count. Case does, and so
    // does the leading slash that makes a path absolute.
    const Case cases[] = {
        {"/lib/x/../Part.qbm", "/lib/Part.qbm", true},
        {"/lib/./Part.qbm", "/lib//Part.qbm", true},
        {"/lib/dir/", "/lib/dir", true},
        {"/lib/Part.qbm", "/lib/part.qbm", false},
        {"/lib/Part.qbm", "lib/Part.qbm", false},
        {"", "", true},
        {"", "/lib", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(IO::Location::FromPath(c.a) == IO::Location::FromPath(c.b), c.equal);
        EXPECT_EQ(IO::Location::FromPath(c.a) != IO::Location::FromPath(c.b), !c.equal);
    }
}

TEST(LocationTest, LastLocalName)
{
    // Starts at a value that is not a success, so the 0 below proves that the call returned it.
    int32_t error = -1;
    EXPECT_EQ(LastName(IO::Location::FromPath("/lib/Sammlung.qbm"), &error), "Sammlung.qbm");
    EXPECT_EQ(error, 0);
    EXPECT_EQ(LastName(IO::Location::FromPath("/lib/Ordner/")), "Ordner");
    EXPECT_EQ(LastName(IO::Location::FromPath("/"), &error), "");
    EXPECT_EQ(error, IO::kIOErrNoName);
    EXPECT_EQ(LastName(IO::Location(), &error), "");
    EXPECT_EQ(error, IO::kIOErrNoName);
}

class FileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir_ = fs::temp_directory_path() / ("kvplatform-io-" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    // Entries get their permissions back first, as a read-only file may resist removal. The
    // folder's own mode is not restored here, so a test that closes the folder must open it again.
    void TearDown() override
    {
        for (const auto& entry : fs::directory_iterator(dir_))
            fs::permissions(entry.path(), fs::perms::owner_all);
        fs::remove_all(dir_);
    }

    // On Windows a mode without the owner's write bit is the read-only attribute.
    IO::Location MakeFile(const char* name, fs::perms mode)
    {
        const fs::path path = dir_ / name;
        // A test may make the same file several times, and the last round can have left it
        // read-only, which would keep the stream from writing it.
        if (fs::exists(path))
            fs::permissions(path, fs::perms::owner_all);
        // The temporary stream has closed the file by the end of this statement, before the mode
        // is set.
        std::ofstream(path) << "part";
        fs::permissions(path, mode);
        return IO::Location::FromPath(IO::Utf8FromPath(path));
    }

    fs::path dir_;
};

TEST_F(FileTest, ReadOnlyFileIsProtectedAlsoForRoot)
{
    // CI runs as root, who may write any file: the permission bits must decide.
    for (fs::perms mode : {fs::perms(0444), fs::perms(0400), fs::perms::none}) {
        // The mode is printed in decimal: 0444 appears as 292.
        SCOPED_TRACE("mode " + std::to_string(int(mode)));
        const IO::File file(MakeFile("Makro.qbm", mode), IO::File::Fail);
        // Starts as the opposite of what is expected, so a call that leaves it untouched fails the
        // test.
        bool isProtected = false;
        EXPECT_EQ(file.IsWriteProtected(&isProtected), 0);
        EXPECT_TRUE(isProtected);
        EXPECT_FALSE(file.IsWriteable());
    }
}

TEST_F(FileTest, WritableFileIsNeitherProtectedNorUnwriteable)
{
    // 0200 allows writing but not reading: the write bit alone decides.
    for (fs::perms mode : {fs::perms(0644), fs::perms(0200)}) {
        const IO::File file(MakeFile("Makro.qbm", mode), IO::File::Fail);
        bool isProtected = true;
        EXPECT_EQ(file.IsWriteProtected(&isProtected), 0);
        EXPECT_FALSE(isProtected);
        EXPECT_TRUE(file.IsWriteable());
    }
}

TEST_F(FileTest, AFileInAFolderThatTakesNoNewFileIsProtected)
{
    // The host rewrites a part through a temporary file beside it, so the folder's
    // permission bits decide as the file's do, also for root.
    const IO::Location location = MakeFile("Makro.qbm", fs::perms(0644));
    // The file itself stays at 0644 throughout, so only the folder's mode can make it protected.
    const std::string folder = IO::Utf8FromPath(dir_);
    for (unsigned mode : {0555, 0500}) {
        SCOPED_TRACE("folder mode " + std::to_string(mode));
        if (!platformtest::SetFolderMode(folder, mode))
            GTEST_SKIP() << "this system cannot close a folder to new files (no write bit, no access lists)";
        const IO::File file(location, IO::File::Fail);
        bool isProtected = false;
        EXPECT_EQ(file.IsWriteProtected(&isProtected), 0);
        EXPECT_TRUE(isProtected);
        EXPECT_FALSE(file.IsWriteable());
        EXPECT_FALSE(IO::IsFolderWriteable(IO::Location::FromPath(folder)));
    }
    // Opening the folder again gives the counter-check and also lets TearDown delete what is in
    // it.
    ASSERT_TRUE(platformtest::SetFolderMode(folder, 0755));
    EXPECT_TRUE(IO::File(location, IO::File::Fail).IsWriteable());
    EXPECT_TRUE(IO::IsFolderWriteable(IO::Location::FromPath(folder)));
    EXPECT_FALSE(IO::IsFolderWriteable(IO::Location::FromPath(IO::Utf8FromPath(dir_ / "fehlt"))));
    EXPECT_FALSE(IO::IsFolderWriteable(location)) << "a file is no folder";
}

TEST_F(FileTest, MissingFile)
{
    const IO::Location missing = IO::Location::FromPath((dir_ / "fehlt.qbm").string());
    const IO::File file(missing, IO::File::Fail);
    // Starts as true, so the check below shows that the call sets it to false even when it returns
    // an error.
    bool isProtected = true;
    EXPECT_EQ(file.IsWriteProtected(&isProtected), IO::kIOErrNotFound);
    EXPECT_FALSE(isProtected);
    EXPECT_FALSE(file.IsWriteable());
    EXPECT_FALSE(fs::exists(dir_ / "fehlt.qbm")) << "mode Fail creates nothing";

    // Constructing the object in mode Create is enough to make the file; nothing is written to it.
    const IO::File created(missing, IO::File::Create);
    EXPECT_TRUE(fs::exists(dir_ / "fehlt.qbm"));
    EXPECT_TRUE(created.IsWriteable());
}

} // namespace
