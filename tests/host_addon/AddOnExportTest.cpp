// Exporting an add-on's resources as files: the real add-on's pictures, version block
// and string lists, and a module of malformed resources.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ResFileBuilder.h"
#include "AddOnTestSupport.h"
#include "kvhost/addon/AddOnExport.h"
#include "kvhost/addon/Dib.h"
#include "kvhost/part/LibPartFile.h"
#include "kvhost/system/FileSystem.h"
#include "TemporaryFolder.h"

namespace {

using namespace addontest;
using kvhost::addon::DecodeBitmapDib;
using kvhost::addon::DecodeIconDib;
using kvhost::addon::ExportReport;
using kvhost::addon::ExportResources;
namespace fs = std::filesystem;

// An empty folder of its own for each test, also beside another run of the suite.
std::string FreshFolder(const std::string& name)
{
    const std::string folder = kvtest::NewTemporaryFolder("host_addon_" + name + "-");
    // Not fatal, as ASSERT works only in functions that return void; after a failure the caller
    // goes on with an empty name.
    EXPECT_NE(folder, "") << "no temporary folder";
    return folder;
}

Bytes ReadFile(const std::string& path)
{
    Bytes bytes;
    std::string error;
    // A failed read is recorded but does not stop the test, so callers check the size before they
    // index the bytes.
    EXPECT_TRUE(kvhost::ReadWholeFile(path, &bytes, &error)) << error;
    return bytes;
}

std::string ReadText(const std::string& path)
{
    const Bytes bytes = ReadFile(path);
    // The bytes are taken over unchanged, so a stray carriage return in an exported text would
    // show in the comparisons.
    return std::string(bytes.begin(), bytes.end());
}

Picture ReadPng(const std::string& path)
{
    Picture picture;
    std::string error;
    EXPECT_TRUE(ReadStoredPng(ReadFile(path), &picture, &error)) << path << ": " << error;
    return picture;
}

bool Wrote(const ExportReport& report, const std::string& name)
{
    // The report lists bare file names, without the folder.
    return std::find(report.written.begin(), report.written.end(), name) != report.written.end();
}

// Runs a whole export before each test, into a folder named after that test. The real add-on has
// to export without a single problem, so each one reported counts as a failure, and the tests then
// compare files with the resources they came from.
class MireloExport : public MireloAddOn {
protected:
    void SetUp() override
    {
        MireloAddOn::SetUp();
        folder_ = FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        report_ = ExportResources(Module(), folder_);
        for (const std::string& problem : report_.problems)
            ADD_FAILURE() << problem;
    }
    std::string File(const std::string& name) const
    {
        // Ties the report to the disk: a file that is read here must also be listed as written.
        EXPECT_TRUE(Wrote(report_, name)) << name;
        return folder_ + "/" + name;
    }

    std::string folder_;
    ExportReport report_;
};

TEST_F(MireloExport, BitmapBecomesABmpFileAndAPngOfItsPixels)
{
    const auto dib = Resource(RSType::Numbered(kRTBitmap), 32501);
    const Bytes bmp = ReadFile(File("bitmap-32501.bmp"));
    // A .bmp file is a 14-byte file header and then the resource unchanged. The size is fatal
    // because the comparison below reads that many bytes.
    ASSERT_EQ(bmp.size(), 14 + dib.size());
    EXPECT_EQ(bmp[0], 'B');
    // Bytes 10 to 13 hold where the pixels start: 14 of file header, 40 of bitmap header and 24
    // for six palette colours of 4 bytes make 78.
    EXPECT_EQ(U32At(bmp, 10), 14u + 40 + 24);
    EXPECT_TRUE(std::equal(dib.begin(), dib.end(), bmp.begin() + 14));

    // The PNG is compared with what the decoder makes of the resource. The fixed pixels further
    // down catch a mistake that both would share, such as rows in the wrong order.
    Picture fromDib;
    std::string error;
    ASSERT_TRUE(DecodeBitmapDib(dib, &fromDib, &error)) << error;
    const Picture png = ReadPng(File("bitmap-32501.png"));
    EXPECT_EQ(png.width, 16u);
    EXPECT_EQ(png.height, 16u);
    EXPECT_EQ(png.pixels, fromDib.pixels);
    EXPECT_EQ(png.At(7, 0), Opaque(0x000000));  // the arrow comes from above
    EXPECT_EQ(png.At(0, 15), Opaque(0xC0C0C0));
}

TEST_F(MireloExport, IconPicturesBecomePngsAndTheGroupAnIcoFile)
{
    for (uint16_t number : {1, 2}) {
        SCOPED_TRACE("icon " + std::to_string(number));
        Picture fromDib;
        std::string error;
        ASSERT_TRUE(DecodeIconDib(Resource(RSType::Numbered(kRTIcon), number), &fromDib, &error)) << error;
        const Picture png = ReadPng(File("icon-" + std::to_string(number) + ".png"));
        EXPECT_EQ(png.width, 32u);
        EXPECT_EQ(png.height, 32u);
        EXPECT_EQ(png.pixels, fromDib.pixels);
        EXPECT_EQ(png.At(0, 0).a, 0);
        EXPECT_EQ(png.At(16, 2), Opaque(0xFF7200));  // the arrow
    }

    const Bytes ico = ReadFile(File("icon-group-1.ico"));
    // Six bytes of header and two entries of 16 bytes must be there before any field is read.
    ASSERT_GE(ico.size(), 6u + 2 * 16);
    EXPECT_EQ(U16At(ico, 2), 1);
    ASSERT_EQ(U16At(ico, 4), 2);
    for (uint16_t i = 0; i < 2; ++i) {
        const auto picture = Resource(RSType::Numbered(kRTIcon), uint16_t(i + 1));
        // The entries start at bytes 6 and 22.
        const size_t entry = 6 + 16u * i;
        EXPECT_EQ(ico[entry], 32);
        // The group lists the 8-bit picture first, then the 32-bit one.
        EXPECT_EQ(U16At(ico, entry + 6), i == 0 ? 8 : 32);
        ASSERT_EQ(U32At(ico, entry + 8), picture.size());
        const uint32_t offset = U32At(ico, entry + 12);
        // Keeps the comparison below inside the file if the offset is wrong.
        ASSERT_LE(offset + picture.size(), ico.size());
        EXPECT_TRUE(std::equal(picture.begin(), picture.end(), ico.begin() + offset)) << "picture " << i + 1;
    }
}

TEST_F(MireloExport, VersionBlockIsWrittenAsTextAndReported)
{
    const std::string text = ReadText(File("version.txt"));
    EXPECT_NE(text.find("10.0.0.1055"), std::string::npos) << text;
    EXPECT_NE(text.find("Korvan 10.0.0 GER Component"), std::string::npos) << text;
    // The report carries the same text as the file, so a caller need not read it back.
    EXPECT_EQ(report_.versionText, text);
}

TEST_F(MireloExport, StringListsAreWrittenOneTextPerLineInUtf8)
{
    std::istringstream messages(ReadText(File("strings-32508.txt")));
    std::vector<std::string> lines;
    for (std::string line; std::getline(messages, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 19u);
    EXPECT_EQ(lines[0], "1\tFehler!");
    // The literal is split after BC because the b that follows is a hex digit and would be read as
    // part of the escape.
    EXPECT_EQ(lines[6], "7\tDas Add-On kann dieses Macro nicht \xC3\xBC" "berschreiben:\\r\\n\"%s\"");
    EXPECT_EQ(lines[15], "16\tAnderen Namen w\xC3\xA4hlen");
    EXPECT_EQ(lines[16].back(), ' ');  // text 17 keeps its trailing space

    // The whole file is compared, so its line end is a bare newline.
    EXPECT_EQ(ReadText(File("strings-32500.txt")), "1\tEigene Komponente sichern...^E3^ED^ES^EL^32501\n");
}

// A module of resources a careless tool might write.
class MalformedModule : public ::testing::Test {
protected:
    static Bytes GoodBitmap()
    {
        // One pixel of 24 bits takes 3 bytes, padded to a row of 4. The bytes run blue, green,
        // red, so 00 72 FF is the colour FF7200.
        Bytes dib = InfoHeader(1, 1, 24, 0);
        Append(dib, {0x00, 0x72, 0xFF, 0});
        return dib;
    }
    static Bytes TruncatedBitmap()
    {
        // Leaves 3 of the 4 row bytes, the numbers in the message for BITMAP 7.
        Bytes dib = GoodBitmap();
        dib.pop_back();
        return dib;
    }
    static Bytes Group(std::initializer_list<uint16_t> icons)
    {
        Bytes group;
        PutU16(group, 0);
        PutU16(group, 1);
        PutU16(group, uint16_t(icons.size()));
        for (uint16_t icon : icons) {
            // Twelve bytes of an entry: width, height, colours, reserved, planes, 32 bits and a
            // size of 0. The icon's number completes the 14.
            Append(group, {1, 1, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0});
            PutU16(group, icon);
        }
        return group;
    }

    // Mixes good and bad resources, so the export has to carry on past each bad one. Group 1 lists
    // icon 3, which is there, and icon 9, which is not; the version block claims 40 bytes but has
    // 4. List 5 comes in two languages under one number.
    MalformedModule()
        : pngIcon_(kvhost::addon::EncodePng(Picture{1, 1, {Rgba{1, 2, 3, 4}}})),
          module_(kvtest::ResFileBuilder()
                      .Add(kRTBitmap, 7, kRSLangEnUS, TruncatedBitmap())
                      // Its rows' size takes more than 32 bits.
                      .Add(kRTBitmap, 8, kRSLangEnUS, InfoHeader(0x40000000, 1, 32, 0))
                      .Add(kRTBitmap, "../../evil", kRSLangEnUS, GoodBitmap())
                      .Add(kRTIcon, 3, kRSLangEnUS, pngIcon_)
                      .Add(kRTGroupIcon, 1, kRSLangEnUS, Group({3, 9}))
                      .Add(kRTGroupIcon, 2, kRSLangEnUS, {0, 0, 1, 0, 1})
                      .Add(kRTVersion, 1, kRSLangEnUS, {40, 0, 0, 0})
                      .AddStrings(5, {"Englisch"})
                      .AddStrings(5, {"Deutsch"}, 0x0407)
                      .Bytes(),
                  "host_addon malformed module")
    {
    }

    // Declared before module_, whose initialiser reads it; members are initialised in the order of
    // their declaration.
    Bytes pngIcon_;
    kvtest::ScopedModule module_;
};

TEST_F(MalformedModule, EachBadResourceIsReportedAndTheRestWritten)
{
    ASSERT_NE(module_.Id(), kRSNoModule);
    // None of the three nested folders exists yet; the export has to create them all.
    const std::string folder = FreshFolder("malformed") + "/made/on/demand";
    const ExportReport report = ExportResources(module_.Id(), folder);

    // Bitmap 8 needs 0x40000000 x 4 = 4294967296 bytes. Counted in 32 bits that would be 0, which
    // would seem to fit the 0 bytes left.
    const std::vector<std::string> problems = {
        "BITMAP 7: truncated: 1 x 1 pixels need 4 bytes, 3 are left",
        "BITMAP 8: truncated: 1073741824 x 1 pixels need 4294967296 bytes, 0 are left",
        "GROUP_ICON 1: lists icon 9, which the module does not hold",
        "GROUP_ICON 2: truncated icon directory: 5 bytes",
        "VERSION 1: a node at byte 0 does not fit its parent",
    };
    EXPECT_EQ(report.problems, problems);
    // The six characters of "../../" each become an underscore. Bitmaps 7 and 8 and both groups
    // leave no file at all, not even a partial one.
    EXPECT_EQ(report.written, (std::vector<std::string>{"bitmap-______evil.bmp", "bitmap-______evil.png",
                                                        "icon-3.png", "strings-5.txt", "strings-5-0407.txt"}));
    EXPECT_TRUE(report.versionText.empty());

    // A name with path characters stays inside the folder.
    EXPECT_TRUE(fs::exists(folder + "/bitmap-______evil.png"));
    EXPECT_FALSE(fs::exists(folder + "/../../evil.bmp"));
    EXPECT_EQ(ReadPng(folder + "/bitmap-______evil.png").At(0, 0), Opaque(0xFF7200));
    // An icon picture that is a PNG file already is written as it is.
    EXPECT_EQ(ReadFile(folder + "/icon-3.png"), pngIcon_);
    // The second language of a list gets its own file.
    EXPECT_EQ(ReadText(folder + "/strings-5.txt"), "1\tEnglisch\n");
    EXPECT_EQ(ReadText(folder + "/strings-5-0407.txt"), "1\tDeutsch\n");
}

TEST_F(MalformedModule, AFolderThatCannotBeMadeIsReported)
{
    // A plain file stands where the parent folder would have to be, so creating "sub" below it
    // fails.
    const std::string file = FreshFolder("not_a_folder") + "/a-file";
    // The temporary stream is closed at the end of this statement, so the file is on disk before
    // the export starts.
    std::ofstream(file) << "a file";
    const ExportReport report = ExportResources(module_.Id(), file + "/sub");
    // Exactly one problem: the export gives up at the folder and does not add a complaint for each
    // resource.
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_NE(report.problems[0].find(file + "/sub: cannot create the folder"), std::string::npos)
        << report.problems[0];
    EXPECT_TRUE(report.written.empty());
}

}  // namespace
