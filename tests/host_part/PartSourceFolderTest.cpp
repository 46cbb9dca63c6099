// Building a folder of part sources into part files.
#include <gtest/gtest.h>

#include <filesystem>

#include "TempFolder.h"
#include "TemplateBytes.h"
#include "korvan/sdk/FourCC.h"
#include "kvhost/part/PartSourceFolder.h"
#include "kvhost/system/FileSystem.h"

namespace kvhost {
namespace {

namespace fs = std::filesystem;

// Reading and decoding share one &&, so decoding is skipped when the read fails and the message
// printed is that of the step that failed. ASSERT macros need a void function, so a failure here
// is recorded and the test goes on with whatever the part then holds.
LibPartFile ReadPart(const std::string& path)
{
    std::vector<uint8_t> bytes;
    LibPartFile part;
    std::string error;
    EXPECT_TRUE(ReadWholeFile(path, &bytes, &error) && DecodeLibPartFile(bytes, path, &part, &error)) << error;
    return part;
}

// The part must have a parameter section, because the result of Find is used directly. A name that
// is not in the section gives "<missing>", which differs from a parameter whose text is empty.
std::string TextParam(const LibPartFile& part, const std::string& name)
{
    ParamSection params;
    std::string error;
    EXPECT_TRUE(DecodeParamSection(part.Find(kvsdk::kSectParameters)->content, &params, &error)) << error;
    for (const PartParam& p : params.params)
        if (p.name == name)
            return p.text;
    return "<missing>";
}

class SourceFolder : public ::testing::Test {
protected:
    // The template file is written first, so the scan that fills `known` finds exactly one part. A
    // failed ASSERT here keeps the test body from running with an empty list.
    void SetUp() override
    {
        ASSERT_TRUE(WriteFileAtomically(dir / "Mirelo-Vorlage.qbm", TemplateBytes(), &error)) << error;
        ASSERT_TRUE(CollectKnownParts(dir.path(), &known, &error)) << error;
    }
    TempFolder dir;
    std::vector<KnownPart> known;
    std::string error;
};

// A container subtype and its collection macro name each other; the subtype derives
// from the template, which the caller gives.
TEST_F(SourceFolder, PartsNameEachOtherAndTheGivenParts)
{
    ASSERT_EQ(known.size(), 1u);
    EXPECT_EQ(known[0].name, "Mirelo-Vorlage");
    // The parent is given in lower case although the part is known as "Mirelo-Vorlage", and `ziel`
    // below asks for "schrank": names are matched without regard to letter case.
    dir.Write("src/Schr\xC3\xA4nke/Schrank.part", "part Schrank\nparent mirelo-vorlage\n"
                                                 "param coll_guid text unid-of Schrank-Makro\n"
                                                 "param coll_name text \"Schrank-Makro.qbm\"\n");
    dir.Write("src/Makros/Schrank-Makro.part", "part Schrank-Makro\nidentity new\nparam ziel text unid-of schrank\n");
    dir.Write("src/notes.txt", "not a part");

    // Because the two sources refer to each other, neither file can be finished before both
    // identities are settled.
    std::vector<std::string> written;
    ASSERT_TRUE(BuildSourceFolder(dir / "src", dir / "out", known, &written, &error)) << error;
    ASSERT_EQ(written.size(), 2u);
    // The paths come back in folder order, Makros before Schränke, not in the order the sources
    // were created. The subfolders of src are repeated under out.
    EXPECT_EQ(written[0], dir / "out/Makros/Schrank-Makro.qbm");
    EXPECT_EQ(written[1], dir / "out/Schr\xC3\xA4nke/Schrank.qbm");

    const LibPartFile macro = ReadPart(written[0]);
    const LibPartFile subtype = ReadPart(written[1]);
    // The identities are read back from the written files, so the test checks what reached the
    // disk.
    EXPECT_EQ(subtype.ParentUnID(), known[0].unID);
    EXPECT_EQ(TextParam(subtype, "coll_guid"), UnIDText(macro.unID));
    EXPECT_EQ(TextParam(macro, "ziel"), UnIDText(subtype.unID));
    EXPECT_FALSE(fs::exists(dir / "out/notes.qbm"));
}

TEST_F(SourceFolder, NothingIsWrittenUnlessEverySourceBuilds)
{
    // Gut.part is valid, yet the last check expects no out folder: one faulty source holds back
    // the sound ones too.
    dir.Write("src/a/Gut.part", "part Gut\n");
    dir.Write("src/b/Doppelt.part", "part Gleich\n");
    dir.Write("src/c/Doppelt.part", "part gleich\n");
    dir.Write("src/d/Kaputt.part", "part Kaputt\nparent Niemand\n");
    dir.Write("src/e/Syntax.part", "part Syntax\nparam x length\n");

    EXPECT_FALSE(BuildSourceFolder(dir / "src", dir / "out", known, nullptr, &error));
    // "Gleich" and "gleich" clash, and the message is given for the later path, c, and points to
    // b. Here / binds tighter than +, so both paths are made before the texts are joined.
    EXPECT_NE(error.find(dir / "src/c/Doppelt.part: the name 'gleich' is taken by " + dir / "src/b/Doppelt.part"),
              std::string::npos) << error;
    EXPECT_NE(error.find(dir / "src/d/Kaputt.part:2: no part named 'Niemand' is known"), std::string::npos) << error;
    EXPECT_NE(error.find(dir / "src/e/Syntax.part:2: a length takes a number"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST_F(SourceFolder, FixedIdentitiesMustDiffer)
{
    // Both parts get this identity while their names differ, so the name check cannot be what
    // refuses them.
    const std::string id = "identity {11111111-2222-3333-4444-555555555555}-{66666666-7777-8888-9999-AAAAAAAAAAAA}\n";
    dir.Write("src/A.part", "part A\n" + id);
    dir.Write("src/B.part", "part B\n" + id);
    EXPECT_FALSE(BuildSourceFolder(dir / "src", dir / "out", known, nullptr, &error));
    EXPECT_NE(error.find("B.part: the identity is also that of "), std::string::npos) << error;
}

TEST_F(SourceFolder, MissingFolderAndUnreadablePartsAreReported)
{
    EXPECT_FALSE(BuildSourceFolder(dir / "nirgends", dir / "out", known, nullptr, &error));
    EXPECT_EQ(error, dir / "nirgends" + ": not a folder");
    // The two bytes are the right byte-order mark, so the refusal comes from the length: 2 bytes
    // against a header of 128.
    dir.Write("lib/Kaputt.qbm", "WW");
    std::vector<KnownPart> more;
    EXPECT_FALSE(CollectKnownParts(dir / "lib", &more, &error));
    EXPECT_EQ(error, dir / "lib/Kaputt.qbm: truncated: 2 bytes, the header alone takes 128");
}

} // namespace
} // namespace kvhost
