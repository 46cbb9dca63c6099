// SearchLibPart and GetLibPart as the add-on uses them.
#include <gtest/gtest.h>

#include "HostCalls.h"
#include "TemplatePart.h"
#include "TestLibrary.h"
#include "kvplatform/IO.h"

namespace {

using namespace kvtest;
using kvhost::Host;

// The add-on's search for the next direct subtype of `parent` from `start`, step by
// step as it walks: a found part whose parent is another is passed over, a report of
// the parent itself is handed back as it came.
int32_t FindNextSubtype(const HostCalls& calls, const std::string& parent, int32_t start)
{
    // Read once, as no part is added during a walk. A start equal to count is still searched,
    // because indices run from 1 to count; a start of count + 1 is what AllSubtypes asks for after
    // the last part matched, and it ends here with 0, which means "none".
    const int32_t count = calls.Count();
    if (start > count)
        return 0;
    // The loop ends after 1000 rounds so that a search reporting the same record again and again
    // becomes a test failure instead of a hang.
    kvsdk::LibPartRecord rec = RecordWithParent(parent, start);
    for (int rounds = 0; rounds < 1000; ++rounds) {
        if (calls.Search(&rec) != 0)
            return 0;
        DropLocation(&rec);
        if (rec.index > count)
            return 0;
        if (parent != rec.parentUnID) {
            if (rec.index >= count)
                return 0;
            // The search has overwritten parentUnID with the found part's own parent, so the
            // question is built afresh. With 7 parts and a foreign hit at 4, the next search
            // starts at 5; a foreign hit at 7 has already returned 0 above.
            rec = RecordWithParent(parent, rec.index + 1);
            continue;
        }
        // Reached when the parent matches. If the hit is the parent itself, the record goes into
        // the next round unchanged, which relies on the search moving past a record it filled.
        if (parent != rec.unID)
            return rec.index;
    }
    ADD_FAILURE() << "the search does not move on";
    return 0;
}

// Every direct subtype, as the catalogue scan collects them.
std::vector<int32_t> AllSubtypes(const HostCalls& calls, const std::string& parent)
{
    std::vector<int32_t> found;
    int32_t last = 0, start = 0;
    for (;;) {
        int32_t i = FindNextSubtype(calls, parent, start);
        // Since last starts at 0, the "none" result 0 ends the scan even on the first round. The
        // comparison also stops a search that steps back or repeats itself: after a hit at 3,
        // start is 4, and another 3 returns the list as it stands.
        if (i > calls.Count() || i <= last)
            return found;
        found.push_back(i);
        start = i + 1;
        last = i;
    }
}

// The fixture gives the host an embedded template and two folders. The folders are declared before
// the host and so outlive it, and calls comes after the host it is built from.
class SearchTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        templateIndex = host.AddEmbeddedFile(TemplateFile(), &error);
        ASSERT_NE(templateIndex, 0) << error;
        PartSpec regal = PartSpec("Container/Regal-Container.qbm").Parent(TemplateUnID());
        regalUnID = regal.UnIDText();
        regalId = regal.Id();
        library.Add(regal);
        library.Add(PartSpec("Lampe.qbm"));
        library.Add(PartSpec("Container/Schrank-Container.qbm").Parent(TemplateUnID()));
        // Brett names Regal-Container as its parent and the template as a further ancestor, which
        // makes it an indirect subtype of the template. A search by the template must leave it
        // out.
        library.Add(PartSpec("Bretter/Brett.qbm").Parent(regal.Id(), {TemplateUnID()}));
        library.Add(PartSpec("T\xC3\xBCr.qbm"));
        second.Add(PartSpec("Tisch-Container.qbm").Parent(TemplateUnID()));
        // Second file of this name, in the folder loaded later, so that a search by name has two
        // candidates to choose between.
        second.Add(PartSpec("Lampe.qbm"));
        ASSERT_TRUE(host.LoadLibraryFolders({library.Folder(), second.Folder()}).empty());
    }

    int32_t IndexOf(const char* fileName) { return host.Library().FindByFileName(fileName); }

    TestLibrary library, second;
    Host host;
    HostCalls calls{host};
    int32_t templateIndex = 0;
    std::string regalUnID;
    kvhost::UnID regalId;
};

TEST_F(SearchTest, BySubtypeReportsEachDirectSubtypeOnceInAscendingIndexAndNeverTheParent)
{
    std::vector<int32_t> containers = AllSubtypes(calls, TemplateUnIDText());
    // The comparison depends on order, so it checks the ascending indices across both folders as
    // well as the set of parts.
    std::vector<int32_t> expected = {IndexOf("Regal-Container.qbm"), IndexOf("Schrank-Container.qbm"),
                                     IndexOf("Tisch-Container.qbm")};
    EXPECT_EQ(containers, expected);  // not the template, not the shelf board below a container
    EXPECT_EQ(AllSubtypes(calls, regalUnID), std::vector<int32_t>{IndexOf("Brett.qbm")});
    EXPECT_TRUE(AllSubtypes(calls, kvhost::UnIDText(kvhost::NewUnID())).empty());
}

TEST_F(SearchTest, BySubtypeStartsAtTheStartIndexAndMovesPastARecordHandedBack)
{
    // A fresh record includes its start index, so Schrank itself is the first hit. The filled
    // record then excludes it and yields Tisch, and a third search finds nothing.
    const int32_t schrank = IndexOf("Schrank-Container.qbm");
    kvsdk::LibPartRecord rec = RecordWithParent(TemplateUnIDText(), schrank);
    ASSERT_EQ(calls.Search(&rec), 0);
    EXPECT_EQ(rec.index, schrank);
    EXPECT_STREQ(rec.parentUnID, TemplateUnIDText().c_str());
    ASSERT_NE(rec.location, nullptr);
    DropLocation(&rec);

    // The same record passed back as the search filled it asks for the next one.
    ASSERT_EQ(calls.Search(&rec), 0);
    EXPECT_EQ(rec.index, IndexOf("Tisch-Container.qbm"));
    DropLocation(&rec);
    ASSERT_NE(calls.Search(&rec), 0);
}

TEST_F(SearchTest, BySubtypeNeverReportsAPartThatNamesItselfAsParent)
{
    PartSpec loop("Kreis.qbm");
    loop.Parent(loop.Id());
    library.Add(loop);
    // The part was added after SetUp loaded the folders, so the host doesn't know it until this
    // reload.
    host.ReloadLibrary();
    // Parent and identity are the same here, so FindNextSubtype would hand a report of this part
    // back to the search and not return its index.
    EXPECT_TRUE(AllSubtypes(calls, loop.UnIDText()).empty());
}

TEST_F(SearchTest, ByFileNameIgnoresLetterCaseAlsoOfUmlautsAndReportsTheLowestIndex)
{
    // The file name on disk is UTF-8 (C3 BC), while names in records carry one byte per umlaut: FC
    // for the small letter, DC for the capital.
    const int32_t tuer = IndexOf("T\xFCr.qbm");
    ASSERT_NE(tuer, 0);
    for (const char* asked : {"T\xFCr.qbm", "t\xFCr.QBM", "T\xDCR.qbm"}) {
        kvsdk::LibPartRecord rec = RecordWithFileName(asked);
        ASSERT_EQ(calls.Search(&rec), 0) << asked;
        EXPECT_EQ(rec.index, tuer);
        // The record returns the stored spelling, whichever of the three spellings was asked for.
        EXPECT_STREQ(rec.fileName, "T\xFCr.qbm");
        EXPECT_STREQ(rec.name, "T\xFCr");
        ASSERT_NE(rec.location, nullptr);
        EXPECT_EQ(*rec.location, IO::Location::FromPath(library.PathOf("T\xC3\xBCr.qbm")));
        DropLocation(&rec);
    }
    // Ignoring case does not extend to spelling an umlaut as two letters.
    kvsdk::LibPartRecord other = RecordWithFileName("Tuer.qbm");
    EXPECT_NE(calls.Search(&other), 0);

    kvsdk::LibPartRecord lampe = RecordWithFileName("LAMPE.qbm");  // in both folders
    ASSERT_EQ(calls.Search(&lampe), 0);
    EXPECT_EQ(*lampe.location, IO::Location::FromPath(library.PathOf("Lampe.qbm")));
    DropLocation(&lampe);
}

TEST_F(SearchTest, ByUniqueIDFillsTheWholeRecord)
{
    kvsdk::LibPartRecord rec = RecordWithUnID(regalUnID);
    ASSERT_EQ(calls.Search(&rec), 0);
    EXPECT_EQ(rec.index, IndexOf("Regal-Container.qbm"));
    EXPECT_STREQ(rec.fileName, "Regal-Container.qbm");
    EXPECT_STREQ(rec.name, "Regal-Container");
    EXPECT_STREQ(rec.unID, regalUnID.c_str());
    EXPECT_STREQ(rec.parentUnID, TemplateUnIDText().c_str());
    ASSERT_NE(rec.location, nullptr);
    EXPECT_EQ(rec.location->GetPath(), library.PathOf("Container/Regal-Container.qbm"));
    DropLocation(&rec);

    // Three ways to find nothing: a well-formed identity that no part carries, text that is no
    // identity, and a record with no search term at all.
    kvsdk::LibPartRecord unknown = RecordWithUnID(kvhost::UnIDText(kvhost::NewUnID()));
    EXPECT_NE(calls.Search(&unknown), 0);
    kvsdk::LibPartRecord garbage = RecordWithUnID("{kein}");
    EXPECT_NE(calls.Search(&garbage), 0);
    kvsdk::LibPartRecord empty{};
    EXPECT_NE(calls.Search(&empty), 0);
}

// A copy of a file carries its identity too: a search by it from past the first file
// finds the next, so that no caller has to take the first by sort order for the only
// one; the load notes the second file.
TEST_F(SearchTest, ByUniqueIDGoesOnFromTheRecordsIndexToEachFileThatCarriesIt)
{
    TestLibrary third;
    third.Add(PartSpec("Regal-Kopie.qbm").Identity(regalId).Parent(TemplateUnID()));
    std::vector<std::string> notes;
    ASSERT_TRUE(host.LoadLibraryFolders({third.Folder()}, &notes).empty());
    const int32_t regal = IndexOf("Regal-Container.qbm"), copy = IndexOf("Regal-Kopie.qbm");
    // The cases below need the copy to come after the original; loading the third folder keeps the
    // parts already known.
    ASSERT_LT(regal, copy);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].find(third.PathOf("Regal-Kopie.qbm") + ": carries the same identity as " +
                            library.PathOf("Container/Regal-Container.qbm")),
              0u)
        << notes[0];

    struct Case {
        int32_t start, found;
    };
    for (const Case c : {Case{0, regal}, Case{regal, regal}, Case{regal + 1, copy}, Case{copy, copy},
                         Case{copy + 1, 0}}) {
        SCOPED_TRACE(c.start);
        kvsdk::LibPartRecord rec = RecordWithUnID(regalUnID);
        rec.index = c.start;
        // A failed search counts as 0, so "none" fits the same column as a found index. Starting
        // at regal still finds regal, while regal + 1 reaches the copy.
        EXPECT_EQ(calls.Search(&rec) == 0 ? rec.index : 0, c.found);
        DropLocation(&rec);
    }
}

TEST_F(SearchTest, GetLibPartReportsTheEmbeddedTemplateWithoutLocationAndRefusesIndicesOutOfRange)
{
    kvsdk::LibPartRecord rec{};
    rec.index = templateIndex;
    ASSERT_EQ(calls.GetLibPart(&rec), 0);
    // An embedded part has no file, so a caller has to expect a null location even when the call
    // succeeds.
    EXPECT_EQ(rec.location, nullptr);
    EXPECT_STREQ(rec.unID, TemplateUnIDText().c_str());
    // Valid indices are 1 to Count(), and these values lie just outside both ends. A refused call
    // leaves location null, so there is nothing to drop.
    for (int32_t index : {0, -1, calls.Count() + 1}) {
        kvsdk::LibPartRecord out{};
        out.index = index;
        EXPECT_NE(calls.GetLibPart(&out), 0) << index;
        EXPECT_EQ(out.location, nullptr);
    }
}

} // namespace
