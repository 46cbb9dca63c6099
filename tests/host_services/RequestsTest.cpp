// The dispatching services (slots 71 to 75), the selection and the parameters.
#include <gtest/gtest.h>

#include <filesystem>

#include "FileSystemAbilities.h"
#include "HostCalls.h"
#include "korvan/sdk/FourCC.h"
#include "TemplatePart.h"
#include "TestLibrary.h"
#include "kvhost/library/BuiltInParts.h"
#include "kvhost/part/ParamRecords.h"
#include "kvplatform/IO.h"
#include "kvplatform/Memory.h"
#include "kvplatform/UiDriver.h"

namespace {

using namespace kvtest;
using namespace kvsdk;
using kvhost::Host;

// Members are destroyed in reverse order, so the library folder outlives the host that loaded from
// it, and `calls`, which is built from `host`, has to be declared after it.
class RequestsTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        // The template is added before the folders are loaded, and a result of 0 means failure.
        // Since this is a fatal check in SetUp, a test body does not run without the template.
        ASSERT_NE(host.AddEmbeddedFile(TemplateFile(), &error), 0) << error;
        host.LoadLibraryFolders({library.Folder()});
    }
    // The drivers are local variables of the tests, so the pointer set there must not stay in
    // place once a test is over.
    void TearDown() override { KV::SetUiDriver(nullptr); }

    // The two arguments are plain integers as wide as a pointer. What they hold, a number or an
    // address, depends on the operation, so the callers cast.
    int32_t Request(int slot, uint32_t op, intptr_t a, intptr_t b) { return calls.Request(slot, op, a, b); }

    // Runs the save dialog, answered by `driver`: it must confirm `expected` (relative
    // to the library folder), or end cancelled when that is null.
    void ExpectSaveDialogChooses(KV::ScriptedUiDriver& driver, const char* expected)
    {
        // The driver stays installed when this returns, so it has to live until another one is set
        // or TearDown clears it. The caller reads its events afterwards.
        KV::SetUiDriver(&driver);
        IO::Location location("Bestandteil ohne Namen");
        // 7 is neither of the two expected values, so a dialog that leaves the flag unwritten
        // fails in both branches.
        uint8_t confirmed = 7;
        const int32_t result =
            Request(kSlotDialogRequest, kOpSaveLibPartDialog, intptr_t(&confirmed), intptr_t(&location));
        if (expected) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(confirmed, 1);
            // Compared as locations, with the expected path made from the library folder, so the
            // caller's `expected` can stay relative.
            EXPECT_EQ(location, IO::Location::FromPath(library.PathOf(expected))) << location.GetPath();
        } else {
            EXPECT_NE(result, 0);
            EXPECT_EQ(confirmed, 0);
        }
    }

    TestLibrary library;
    Host host;
    HostCalls calls{host};
};

TEST_F(RequestsTest, CompareAnswersZeroForTheSamePartAndTellsAnotherRevisionFromAnotherPart)
{
    // One flipped bit in the last byte of `revision` keeps the main half equal and gives another
    // revision of the same part; a flipped bit in `main` gives a different part.
    kvhost::UnID id = kvhost::NewUnID();
    kvhost::UnID revision = id;
    revision.revision[15] ^= 1;
    kvhost::UnID other = id;
    other.main[0] ^= 1;
    std::string lower = kvhost::UnIDText(id);
    // The cast to unsigned char is required by tolower, which is undefined for negative values
    // other than EOF.
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    struct Case {
        std::string second;
        int32_t expected;  // 1: any other non-zero code
    } cases[] = {
        {kvhost::UnIDText(id), 0},
        {lower, 0},
        {kvhost::UnIDText(revision), kErrSamePartOtherRevision},
        {kvhost::UnIDText(other), 1},
        {"", 1},
        {"{45237781-4C89}", 1},
    };
    const std::string first = kvhost::UnIDText(id);
    for (const Case& c : cases) {
        // The identities are handed over as text, which is why letter case, an empty text and a
        // cut-off one can be tried at all.
        int32_t result = Request(kSlotLibPartRequest, kOpCompareUnIDs, intptr_t(first.c_str()), intptr_t(c.second.c_str()));
        // For different or unreadable identities the exact code is left open. It must just not be
        // 0 or the code for another revision, as a caller would then take the two for the same
        // part.
        if (c.expected == 1) {
            EXPECT_NE(result, 0) << c.second;
            EXPECT_NE(result, kErrSamePartOtherRevision) << c.second;
        } else {
            EXPECT_EQ(result, c.expected) << c.second;
        }
    }
}

TEST_F(RequestsTest, GetUnIDNamesTheEmbeddedFileByItsResourceNumber)
{
    char text[kUnIDLen];
    // Filling the buffer first makes sure that the closing zero found by the comparison was
    // written by the request and was not there by chance.
    std::memset(text, 'x', sizeof text);
    ASSERT_EQ(Request(kSlotLibPartRequest, kOpGetLibPartUnID, kTemplateFileNumber, intptr_t(text)), 0);
    EXPECT_STREQ(text, TemplateUnIDText().c_str());
    // The number 1 belongs to no embedded file. The request must fail and also empty the buffer,
    // which still holds the identity from the call before.
    EXPECT_NE(Request(kSlotLibPartRequest, kOpGetLibPartUnID, 1, intptr_t(text)), 0);
    EXPECT_STREQ(text, "");
}

TEST_F(RequestsTest, ApplicationInfoAndTheLibraryRequestsAreAnsweredAndKept)
{
    ApplicationInfo info;
    // The pattern shows afterwards which bytes the host wrote: `version` must have changed and the
    // first byte of `rest` must not.
    std::memset(&info, 0xAB, sizeof info);
    ASSERT_EQ(Request(kSlotApplicationRequest, kOpApplicationInfo, intptr_t(&info), 0), 0);
    EXPECT_EQ(info.version, 10);
    EXPECT_EQ(info.rest[0], 0xAB);  // the caller's bytes beyond the host's fields stay

    // The three calls differ in their two arguments, and the library counts as modified just after
    // the one with both set to 1. The journal still records all three, so a request without effect
    // is kept as well.
    EXPECT_EQ(Request(kSlotLibraryRequest, kOpLibPartsChanged, 0, 0), 0);
    EXPECT_EQ(Request(kSlotLibraryRequest, kOpLibPartsChanged, 1, 0), 0);
    EXPECT_FALSE(host.Journal().libraryModified);
    EXPECT_EQ(Request(kSlotLibraryRequest, kOpLibPartsChanged, 1, 1), 0);
    EXPECT_TRUE(host.Journal().libraryModified);
    EXPECT_EQ(host.Journal().libraryRequests.size(), 3u);

    EXPECT_NE(Request(kSlotLibraryRequest, kOpSaveFile, 0, 0), 0);  // an operation the slot does not serve
}

TEST_F(RequestsTest, TheSaveDialogPutsTheTypedNameIntoTheFirstLibraryFolder)
{
    // The folder Kisten must exist on disk before the dialog runs, because the rows that type
    // "kisten" and "KISTEN" expect its spelling back.
    library.Add(PartSpec("Kisten/Kiste.qbm"));
    host.ReloadLibrary();
    // Answers are consumed in order. In the row with two alerts, "..\Regal" and "C:Regal" are both
    // turned down, "button 1" closes each alert, and the third name is taken. An extension that is
    // typed keeps its letter case, so "Regal.QBM" does not become "Regal.qbm" or gain a second
    // one.
    struct Case {
        std::vector<std::string> answers;
        const char* expected;  // relative to the library folder; null: cancelled
        size_t alerts;
    } cases[] = {
        {{"name Regal"}, "Regal.qbm", 0},
        {{"name Regal.QBM"}, "Regal.QBM", 0},
        {{"name Komponenten\\Mein Regal"}, "Komponenten/Mein Regal.qbm", 0},
        {{"name ..\\Regal", "button 1", "name C:Regal", "button 1", "name Regal"}, "Regal.qbm", 2},
        {{"cancel"}, nullptr, 0},
        // Close to what Windows refuses, and taken.
        {{"name CONSOLE"}, "CONSOLE.qbm", 0},
        {{"name COM10"}, "COM10.qbm", 0},
        {{"name Nul-Teil"}, "Nul-Teil.qbm", 0},
        {{"name .Regal"}, ".Regal.qbm", 0},
        {{"name Regal.Buche"}, "Regal.Buche.qbm", 0},
        {{"name Ablage/Regal \xC3\xA0 la carte"}, "Ablage/Regal \xC3\xA0 la carte.qbm", 0},
        // Folder names ignore letter case, as on Windows: the folder that exists.
        {{"name kisten/x"}, "Kisten/x.qbm", 0},
        {{"name KISTEN\\Neu/x"}, "Kisten/Neu/x.qbm", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers.back());
        KV::ScriptedUiDriver driver(std::deque<std::string>(c.answers.begin(), c.answers.end()));
        ExpectSaveDialogChooses(driver, c.expected);
        size_t alerts = 0;
        // The comparison gives true or false, which is added as 1 or 0, so this counts the alerts
        // among the events.
        for (const KV::UiEvent& event : driver.Events())
            alerts += event.kind == KV::UiEvent::Alert;
        EXPECT_EQ(alerts, c.alerts) << c.answers.front();
        // The check must be fatal, since front() on an empty list is undefined.
        ASSERT_FALSE(driver.Events().empty());
        // The name the caller put into the location has to appear as the proposal in the file name
        // dialog.
        EXPECT_EQ(driver.Events().front().proposedName, "Bestandteil ohne Namen");
    }
}

TEST_F(RequestsTest, TheSaveDialogRefusesNamesWindowsRefusesWithItsAlertAndAsksAgain)
{
    // The alert texts are written in Windows-1252, with FC for ü and E4 for ä, whereas the typed
    // names below are UTF-8. The rows refer to these strings by reference, so the strings must
    // stay in scope as long as the table does.
    const std::string reserved = "Der Name darf keines der Zeichen \" * ? < > | enthalten. Zeichen, die Windows-1252 "
                                 "nicht darstellen kann, werden zu \"?\".";
    const std::string control = "Der Name darf keine Steuerzeichen enthalten.";
    const std::string trailing = "Ordner- und Dateinamen d\xFCrfen nicht auf einen Punkt oder ein Leerzeichen enden.";
    const std::string device =
        "Ger\xE4tenamen wie CON, PRN, AUX, NUL, COM1 oder LPT1 sind als Ordner- oder Dateinamen nicht erlaubt.";
    const std::string empty = "Bitte geben Sie einen Namen f\xFCr das Bibliothekselement ein.";
    struct Case {
        const char* typed;  // UTF-8, as a script answers
        const std::string& alert;
    } cases[] = {
        {"Regal \"Buche\"", reserved},
        {"Regal*", reserved},
        {"Regal?", reserved},
        {"<Regal>", reserved},
        {"Regal|Buche", reserved},
        {"Regal \xE2\x98\x83", reserved},  // a snowman: Windows-1252 has none, it arrives as "?"
        {"Regal \xCE\xA9", reserved},       // an omega
        {"Regal\x7F", control},
        {"Regal.", trailing},
        {"Regal..", trailing},
        {"Regal .", trailing},
        {"Ablage./Regal", trailing},
        {"Ablage /Regal", trailing},
        {"CON", device},
        {"nul", device},
        {"Aux.qbm", device},
        {"PRN.Regal", device},
        {"NUL .qbm", device},
        {"COM1", device},
        {"com9.qbm", device},
        {"LPT1", device},
        {"LPT\xC2\xB9", device},  // a superscript one, which Windows counts as a digit here
        {"Ablage/CON/Regal", device},
        {"CONIN$", device},
        {"conout$.qbm", device},
        {"Ablage/CONOUT$/Regal", device},
        // The extension alone names a part without a name.
        {".qbm", empty},
        {"Ablage/.QBM", empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Three answers for three expected events: the name that is refused, the button that
        // closes the alert, and a cancel for the file name dialog that has to come back.
        KV::ScriptedUiDriver driver({std::string("name ") + c.typed, "button 1", "cancel"});
        KV::SetUiDriver(&driver);
        IO::Location location("Bestandteil ohne Namen");
        uint8_t confirmed = 7;
        EXPECT_NE(Request(kSlotDialogRequest, kOpSaveLibPartDialog, intptr_t(&confirmed), intptr_t(&location)), 0);
        EXPECT_EQ(confirmed, 0);
        // The events are indexed below, so their number is checked first, and fatally. A name that
        // was accepted would give fewer.
        ASSERT_EQ(driver.Events().size(), 3u);
        // This refers into the driver's events, so it is valid just within this round, while the
        // driver exists.
        const KV::AlertView& alert = driver.Events()[1].alert;
        EXPECT_EQ(driver.Events()[1].kind, KV::UiEvent::Alert);
        EXPECT_EQ(alert.kind, -2);
        EXPECT_EQ(alert.title, std::optional<std::string>("Ung\xFCltiger Name"));
        EXPECT_EQ(alert.largeText, std::optional<std::string>(c.alert));
        EXPECT_EQ(driver.Events()[2].kind, KV::UiEvent::FileName) << "asked again";
    }
    // SetUp adds no file to the folder and neither do the rows, so whatever lay in it now would
    // have been written by the dialog. Ablage, which several rows name, must not have been created
    // either.
    EXPECT_TRUE(std::filesystem::is_empty(library.Folder())) << "the dialog writes nothing";
}

// A save replaces whatever the chosen name already names, a damaged part file that the
// load refused as much as a loaded part: the dialog asks first.
TEST_F(RequestsTest, TheSaveDialogAsksBeforeAnExistingFileIsReplacedAndOnlyAYesConfirms)
{
    library.Add(PartSpec("Ablage/Regal.qbm"));
    // Five bytes are too few for a part header, so the load refuses the file, yet it takes up the
    // name on disk.
    library.AddBytes("Kaputt.qbm", {'W', 'W', 1, 2, 3});
    host.ReloadLibrary();
    // 0 means that no loaded part has this name. With that settled, the question about Kaputt.qbm
    // can only come from a look at the folder, not from the list of loaded parts.
    ASSERT_EQ(host.Library().FindByFileName("Kaputt.qbm"), 0) << "refused by the load";
    // "button Ja" and "button 1" answer the same question, as buttons are counted from 1. After
    // "Nein" the file name dialog returns, so such a row needs one more answer: either a cancel or
    // a name that is still free, like "Ablage/Regal 2".
    struct Case {
        std::vector<std::string> answers;
        const char* asked;     // the file the question names
        const char* expected;  // the confirmed location; null: cancelled
        size_t events;
    } cases[] = {
        {{"name Ablage/Regal", "button Ja"}, "Ablage/Regal.qbm", "Ablage/Regal.qbm", 2},
        {{"name Kaputt", "button 1"}, "Kaputt.qbm", "Kaputt.qbm", 2},
        {{"name Kaputt", "button Nein", "cancel"}, "Kaputt.qbm", nullptr, 3},
        {{"name Ablage/Regal", "button Nein", "name Ablage/Regal 2"}, "Ablage/Regal.qbm", "Ablage/Regal 2.qbm", 3},
        // A script without an answer left cancels the question: its last button, "Nein".
        {{"name Kaputt"}, "Kaputt.qbm", nullptr, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers.back());
        KV::ScriptedUiDriver driver(std::deque<std::string>(c.answers.begin(), c.answers.end()));
        ExpectSaveDialogChooses(driver, c.expected);
        EXPECT_EQ(driver.Events().size(), c.events);
        // A fatal check, because the question is taken from position 1, right after the file name
        // dialog.
        ASSERT_GE(driver.Events().size(), 2u);
        const KV::UiEvent& question = driver.Events()[1];
        EXPECT_EQ(question.kind, KV::UiEvent::Alert);
        EXPECT_EQ(question.alert.kind, -2);
        EXPECT_EQ(question.alert.title, std::optional<std::string>("Bibliothekselement sichern"));
        // The text is split after \xF6 because a hex escape takes as many hex digits as follow it,
        // and the c of "chten" is one. Joined, the escape would run on into the word.
        EXPECT_EQ(question.alert.largeText,
                  std::optional<std::string>(std::string(c.asked) + " ist bereits vorhanden. M\xF6" "chten Sie sie ersetzen?"));
        EXPECT_EQ(question.alert.buttons, (std::vector<std::string>{"Ja", "Nein"}));
        // Counted from 1, so 2 is "Nein".
        EXPECT_EQ(question.alert.defaultButton, 2) << "Enter alone must not replace a file";
    }
    // The file still has the 5 bytes written at the start, although two rows have confirmed
    // replacing it: the dialog just yields a location, and writing is left to a later request.
    EXPECT_EQ(std::filesystem::file_size(library.PathOf("Kaputt.qbm")), 5u) << "the dialog writes nothing";
}

// Links are resolved as a write resolves them: a name whose real place lies outside the
// library folders leaves the library, as ".." does; one through a link to a folder of
// the library, or a link to a part of it, is the part the scan finds at the real file.
TEST_F(RequestsTest, TheSaveDialogTakesLinksAsTheWriteDoes)
{
    // The creation of links can be refused by the system or the file system, which would say
    // nothing about the dialog, so the test is skipped in that case.
    if (!kvtest::CanMakeLinks(library.Folder()))
        GTEST_SKIP() << "this file system makes no links";
    namespace fs = std::filesystem;
    // A second temporary library that the host was not given. Links into it lead out of the
    // library, although their own names lie inside.
    TestLibrary elsewhere;  // not a library folder
    const std::string foreign = elsewhere.Add(PartSpec("Fremd.qbm"));
    library.Add(PartSpec("Echt/Regal.qbm"));
    // Verweis leads to a folder of the library and Nach-aussen to one outside it. Fremd.qbm and
    // Eigen.qbm are the same pair for single files.
    fs::create_directory_symlink(library.PathOf("Echt"), library.PathOf("Verweis"));
    fs::create_directory_symlink(elsewhere.Folder(), library.PathOf("Nach-aussen"));
    fs::create_symlink(foreign, library.PathOf("Fremd.qbm"));
    fs::create_symlink(library.PathOf("Echt/Regal.qbm"), library.PathOf("Eigen.qbm"));
    // The omega is in the name of the real folder, not in that of the link. The typed name
    // "Fehlname/Brett" is therefore harmless in itself, and a refusal shows that the resolved path
    // was examined.
    fs::create_directory(library.PathOf("Ordner \xCE\xA9"));  // an omega, which Windows-1252 has not
    fs::create_directory_symlink(library.PathOf("Ordner \xCE\xA9"), library.PathOf("Fehlname"));
    // The links were made after SetUp had loaded the folder, so the library is read again.
    host.ReloadLibrary();
    const std::string outside =
        "Der Name muss im Bibliotheksordner liegen: keine Laufwerks- oder Ordnerangaben wie \"..\".";
    const std::string unheld =
        "Ein Ordner auf diesem Weg hat einen Namen, den die Bibliothek nicht aufnehmen kann (kein UTF-8 oder "
        "Zeichen, die Windows-1252 nicht darstellen kann).";
    // In the row with Verweis/Neu/Brett, neither Neu nor Brett exists. The link is resolved as far
    // as the path goes and the rest is appended, which gives Echt/Neu/Brett.qbm.
    struct Case {
        std::vector<std::string> answers;
        const char* expected;  // the confirmed location; null: cancelled
        const char* alert;     // the large text of the first alert, if any
    } cases[] = {
        {{"name Nach-aussen/Regal", "button 1", "cancel"}, nullptr, outside.c_str()},
        {{"name Fremd", "button 1", "cancel"}, nullptr, outside.c_str()},
        // The load would refuse a part in a folder of that name.
        {{"name Fehlname/Brett", "button 1", "cancel"}, nullptr, unheld.c_str()},
        {{"name Verweis/Brett"}, "Echt/Brett.qbm", nullptr},
        {{"name Verweis/Neu/Brett"}, "Echt/Neu/Brett.qbm", nullptr},
        {{"name Verweis/Regal", "button Ja"}, "Echt/Regal.qbm", "Echt/Regal.qbm ist bereits vorhanden. M\xF6" "chten Sie sie ersetzen?"},
        // A name that is a link to a part of the library is that part: the question and
        // the location name the real file, which the rules that protect a part compare.
        {{"name Eigen", "button Ja"}, "Echt/Regal.qbm", "Echt/Regal.qbm ist bereits vorhanden. M\xF6" "chten Sie sie ersetzen?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers.front());
        KV::ScriptedUiDriver driver(std::deque<std::string>(c.answers.begin(), c.answers.end()));
        ExpectSaveDialogChooses(driver, c.expected);
        // An answer left over would mean that the dialog ended sooner than the row supposes, for
        // instance by taking a name that should have been refused.
        EXPECT_EQ(driver.UnansweredCount(), 0u);
        // The first alert is the one that counts. It stays null if there was none, which the rows
        // without an alert text require.
        const KV::UiEvent* alert = nullptr;
        for (const KV::UiEvent& event : driver.Events())
            if (alert == nullptr && event.kind == KV::UiEvent::Alert)
                alert = &event;
        if (c.alert) {
            ASSERT_NE(alert, nullptr);
            EXPECT_EQ(alert->alert.largeText, std::optional<std::string>(c.alert));
        } else {
            EXPECT_EQ(alert, nullptr);
        }
    }
}

TEST_F(RequestsTest, SaveWritesTheSelectionAsANewPartSizedByItsExtent)
{
    // The last value marks an element as selected: the wall and the table are, the chair is not.
    // The table starts at 1.2, 1.0 and measures 1.6 by 0.9, so it reaches to 2.8, 1.9.
    host.GetPlan().Add({"Wand", "Wand Nord", 0, 0, 0, 4, 0.3, 2.6, true});
    host.GetPlan().Add({"Tisch", "Esstisch", 1.2, 1.0, 0, 1.6, 0.9, 0.75, true});
    host.GetPlan().Add({"Stuhl", "Stuhl", 5, 5, 0, 0.5, 0.5, 0.9, false});
    library.Add(PartSpec("Stuhl.qbm"));  // a library folder without a part file takes no writes
    host.ReloadLibrary();
    IO::Location target = IO::Location::FromPath(library.PathOf("Auswahl.qbm"));
    SaveRequest request{};
    request.type = 17;
    request.location = &target;
    SaveOptions options{};
    // The count is taken after the reload, so Stuhl.qbm is already included and the save should
    // add exactly one.
    const int32_t count = calls.Count();

    ASSERT_EQ(Request(kSlotFileRequest, kOpSaveFile, intptr_t(&request), intptr_t(&options)), 0);

    ASSERT_EQ(calls.Count(), count + 1);
    const int32_t saved = host.Library().FindByFileName("Auswahl.qbm");
    // The new part is expected at the end of the list, which leaves the indices of the parts
    // loaded before unchanged.
    ASSERT_EQ(saved, count + 1);
    double a = 0, b = 0, zzyzx = 0;
    int32_t n = 0;
    QBHandle list = nullptr;
    ASSERT_EQ(calls.Call<GetLibPartParamsFn>(kSlotGetLibPartParams, saved, &a, &b, &n, &list), 0);
    ASSERT_EQ(n, 3);
    // A handle is a pointer to a pointer, so it is dereferenced once before its block is read as
    // an array of records.
    for (int32_t i = 0; i < n; ++i) {
        const ParamRecord& param = reinterpret_cast<const ParamRecord*>(*list)[i];
        if (std::string(param.name) == "ZZYZX")
            zzyzx = param.value.real;
    }
    // The caller owns the list and gives it back here; the value of ZZYZX was copied out
    // beforehand.
    kvhost::ReleaseParamRecords(&list);
    // The size spans the selected elements together. The wall reaches 4 in x against the table's
    // 2.8, the table 1.9 in y against the wall's 0.3, and the wall is the higher one with 2.6. The
    // chair at 5, 5 would have made both A and B larger.
    EXPECT_DOUBLE_EQ(a, 4.0);
    EXPECT_DOUBLE_EQ(b, 1.9);
    EXPECT_DOUBLE_EQ(zzyzx, 2.6);

    kvsdk::LibPartRecord rec{};
    rec.index = saved;
    ASSERT_EQ(calls.GetLibPart(&rec), 0);
    EXPECT_EQ(rec.parentUnID, kvhost::UnIDText(kvhost::GenericObjectUnID()));
    // Copied, because `rec` is filled again after the second save and the two identities are
    // compared then.
    const std::string firstUnID = rec.unID;
    DropLocation(&rec);
    const std::string script2D = calls.SectionText(saved, kSect2DScript);
    EXPECT_NE(script2D.find("Wand Nord"), std::string::npos);
    // The rectangle is given by two corners, position and position plus size: 1.2 + 1.6 = 2.8 and
    // 1 + 0.9 = 1.9. The block in the 3D script has the plain dimensions instead.
    EXPECT_NE(script2D.find("rect2 1.2, 1, 2.8, 1.9"), std::string::npos);
    EXPECT_EQ(script2D.find("Stuhl"), std::string::npos);
    EXPECT_NE(calls.SectionText(saved, kSect3DScript).find("block 1.6, 0.9, 0.75"), std::string::npos);

    // Saved again at the same place: the same index, a new identity.
    host.GetPlan().Select({"3"}, nullptr);
    // The request still points to the same target. An unchanged count shows that the part was
    // replaced and not added a second time.
    ASSERT_EQ(Request(kSlotFileRequest, kOpSaveFile, intptr_t(&request), intptr_t(&options)), 0);
    EXPECT_EQ(calls.Count(), count + 1);
    rec.index = saved;
    ASSERT_EQ(calls.GetLibPart(&rec), 0);
    EXPECT_NE(rec.unID, firstUnID);
    DropLocation(&rec);
}

TEST_F(RequestsTest, WithNothingSelectedSaveWritesNothingAndTheSelectionInfoSaysSo)
{
    host.GetPlan().Add({"Wand", "Wand Nord", 0, 0, 0, 4, 0.3, 2.6, false});
    SelectionInfo info{};
    EXPECT_NE(calls.Call<GetSelectionInfoFn>(kSlotGetSelectionInfo, &info, 0, 0), 0);
    // The structure was set to zero before, so a failed call must not leave a handle that the
    // caller would have to free.
    EXPECT_EQ(info.marquee, nullptr);

    IO::Location target = IO::Location::FromPath(library.PathOf("Auswahl.qbm"));
    SaveRequest request{};
    request.location = &target;
    SaveOptions options{};
    EXPECT_NE(Request(kSlotFileRequest, kOpSaveFile, intptr_t(&request), intptr_t(&options)), 0);
    // The failure code alone would not show whether a file had been started, so the disk is
    // checked too.
    EXPECT_FALSE(std::filesystem::exists(library.PathOf("Auswahl.qbm")));

    // The same call on the same plan now succeeds, which ties the failure above to the empty
    // selection and not to the way it was called.
    host.GetPlan().SelectAll();
    EXPECT_EQ(calls.Call<GetSelectionInfoFn>(kSlotGetSelectionInfo, &info, 0, 0), 0);
    EXPECT_NE(info.marquee, nullptr);
    // On success the marquee handle belongs to the caller, who has to free it.
    BMKillHandle(&info.marquee);
}

TEST_F(RequestsTest, BuildParamSectionTakesTheEditedListBackWithTheGivenAAndB)
{
    PartSpec container = PartSpec("Regal-Container.qbm").Parent(TemplateUnID()).TemplateParams("{x}", "Regale.qbm");
    library.Add(container);
    host.ReloadLibrary();
    const int32_t index = host.Library().FindByFileName("Regal-Container.qbm");
    double a = 0, b = 0;
    int32_t n = 0;
    QBHandle list = nullptr;
    ASSERT_EQ(calls.Call<GetLibPartParamsFn>(kSlotGetLibPartParams, index, &a, &b, &n, &list), 0);
    // The six are A, B, ZZYZX, the flag, coll_guid and coll_name; the indices used at the end
    // follow this order.
    ASSERT_EQ(n, 6);
    // The records are edited in place inside the handle's block, the way a caller of the service
    // would do it, and the same handle is then passed on.
    ParamRecord* records = reinterpret_cast<ParamRecord*>(*list);
    for (int32_t i = 0; i < n; ++i) {
        if (std::string(records[i].name) == "coll_guid")
            records[i].value.text[0] = 0;
        if (std::string(records[i].name) == "ZZYZX")
            records[i].value.real = 2.75;
    }
    LibPartRecord rec{};
    rec.index = index;
    QBHandle content = nullptr;
    // A and B are given separately, as 2.5 and 3.5, while their records in the list were not
    // touched. Finding these values in the result shows that the arguments win over the list.
    ASSERT_EQ(calls.Call<BuildParamSectionFn>(kSlotBuildParamSection, &rec, list, 2.5, 3.5, 0, &content), 0);
    // The list is still needed as input to the call above and can go once the section has been
    // built.
    kvhost::ReleaseParamRecords(&list);

    kvhost::ParamSection built;
    std::string error;
    // The bytes are copied out before the handle is freed, as decoding takes a vector and runs
    // after that.
    std::vector<uint8_t> bytes(*content, *content + BMGetHandleSize(content));
    BMKillHandle(&content);
    ASSERT_TRUE(kvhost::DecodeParamSection(bytes, &built, &error)) << error;
    ASSERT_EQ(built.params.size(), 6u);
    EXPECT_EQ(built.params[0].length, 2.5);
    EXPECT_EQ(built.params[1].length, 3.5);
    // 2.75 comes from the edited record, unlike the two values above.
    EXPECT_EQ(built.params[2].length, 2.75);
    // The flag was not edited, and its type code must come through the records unchanged,
    // including the high bit.
    EXPECT_EQ(built.params[3].typeCode, 0x8000000Du);
    // Setting the first character to zero has emptied coll_guid, while coll_name beside it keeps
    // its text.
    EXPECT_EQ(built.params[4].text, "");
    EXPECT_EQ(built.params[5].text, "Regale.qbm");
}

} // namespace
