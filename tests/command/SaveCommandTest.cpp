// The save command as the user meets it: the real Mirelo.kvx in a host session with a
// scripted user, on a small library of part files.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "PartSpec.h"
#include "TemplatePart.h"
#include "TestLibrary.h"
#include "korvan/sdk/FourCC.h"
#include "kvhost/part/LibPartFile.h"
#include "kvhost/system/FileSystem.h"
#include "kvhost/system/TestHooks.h"
#include "kvhost/session/Session.h"
#include "kvplatform/DG.h"
#include "kvplatform/Resources.h"
#include "kvplatform/TestHooks.h"
#include "kvplatform/UiDriver.h"
#include "FileSystemAbilities.h"

namespace {

using kvhost::LibPartFile;
using kvhost::PartParam;
using kvtest::PartSpec;

const char kAddOn[] = MIRELO_BINARY_DIR "/mirelo/Mirelo.kvx";

// The shelf macro keeps a call template in its 2D script.
const char kShelfMacro2D[] =
    "! Regale\n"
    "![MACRO_CALL\n"
    "!call \"Regal\" parameters A=A, B=B, ZZYZX=ZZYZX\n"
    "!MACRO_CALL]\n";

const char kPlan[] =
    "# kind  name           x  y  z  width  depth  height\n"
    "Regal   \"Regal links\"  0  0  0  0.80   0.40   1.90   *\n"
    "Tisch   Esstisch       2  0  0  1.60   0.90   0.75\n";

class SaveCommand : public ::testing::Test {
protected:
    // A container type "Regal-Typ" whose collection macro is "Regal-Sammlung.qbm".
    void AddShelfType()
    {
        PartSpec macro("Regal-Sammlung.qbm");
        macro.Script(kvsdk::kSect2DScript, kShelfMacro2D);
        shelfMacroPath = library.Add(macro);
        PartSpec type("Regal-Typ.qbm");
        type.Parent(kvtest::TemplateUnID()).TemplateParams(macro.UnIDText(), "Regal-Sammlung.qbm");
        type.Text("Farbe", "Eiche", "Holzart");
        shelfTypeId = type.Id();
        library.Add(type);
    }

    void AddCupboardType()
    {
        PartSpec macro("Schrank-Sammlung.qbm");
        library.Add(macro);
        PartSpec type("Schrank-Typ.qbm");
        type.Parent(kvtest::TemplateUnID()).TemplateParams(macro.UnIDText(), "Schrank-Sammlung.qbm");
        cupboardTypeId = type.Id();
        library.Add(type);
    }

    void Start(const char* plan = kPlan)
    {
        // Beside the library folder, under its name, which no other test process has:
        // the address of the fixture repeats across processes under the sanitizers.
        const std::string planPath = library.Folder() + ".plan";
        std::ofstream(planPath) << plan;
        planFile = planPath;
        kvhost::RunOptions options;
        options.addOn = kAddOn;
        options.libraries = {library.Folder()};
        options.plan = planPath;
        // The session does not echo and clear what the scripted user saw: the tests read it.
        ASSERT_TRUE(session.Start(options, ui, nullptr)) << err.str();
        ui.ClearEvents();
    }

    void TearDown() override
    {
        session.Finish();
        if (!planFile.empty())
            std::remove(planFile.c_str());
    }

    // Chooses the menu command with these answers; the host's resource module is
    // active again afterwards, whatever happened.
    void Menu(std::vector<std::string> answers)
    {
        for (const std::string& answer : answers)
            ui.AddAnswer(answer);
        const RSModuleId before = RSGetActiveModule();
        std::string error;
        ASSERT_EQ(session.Execute("menu", &error), kvhost::Session::Outcome::Continue) << error;
        EXPECT_EQ(RSGetActiveModule(), before);
        EXPECT_EQ(ui.AnswersLeft(), 0u) << out.str();
    }

    std::vector<KV::AlertView> Alerts() const
    {
        std::vector<KV::AlertView> alerts;
        for (const KV::UiEvent& event : ui.Events())
            if (event.kind == KV::UiEvent::Alert)
                alerts.push_back(event.alert);
        return alerts;
    }

    LibPartFile ReadPart(const std::string& relativePath) const
    {
        std::vector<uint8_t> bytes;
        std::string error;
        LibPartFile part;
        EXPECT_TRUE(kvhost::ReadWholeFile(library.PathOf(relativePath), &bytes, &error)) << error;
        EXPECT_TRUE(kvhost::DecodeLibPartFile(bytes, relativePath, &part, &error)) << error;
        return part;
    }

    static std::string Script(const LibPartFile& part, uint32_t code)
    {
        const kvhost::PartSection* section = part.Find(code);
        return section ? std::string(section->content.begin(), section->content.end()) : std::string();
    }

    static std::vector<PartParam> Params(const LibPartFile& part)
    {
        kvhost::ParamSection params;
        std::string error;
        const kvhost::PartSection* section = part.Find(kvsdk::kSectParameters);
        EXPECT_NE(section, nullptr);
        if (section != nullptr) {
            EXPECT_TRUE(kvhost::DecodeParamSection(section->content, &params, &error)) << error;
        }
        return params.params;
    }

    static const PartParam* Param(const std::vector<PartParam>& params, const std::string& name)
    {
        for (const PartParam& param : params)
            if (param.name == name)
                return &param;
        return nullptr;
    }

    // Every part file of the library with its bytes.
    using FolderState = std::map<std::string, std::vector<uint8_t>>;
    FolderState Files() const
    {
        FolderState files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(library.Folder())) {
            std::vector<uint8_t> bytes;
            std::string error;
            if (entry.is_regular_file() && kvhost::ReadWholeFile(entry.path().string(), &bytes, &error))
                files[entry.path().string()] = bytes;
        }
        return files;
    }

    kvtest::TestLibrary library;
    std::ostringstream out, err;
    KV::ScriptedUiDriver ui;
    kvhost::Session session{out, err};
    std::string planFile, shelfMacroPath;
    kvhost::UnID shelfTypeId, cupboardTypeId;
};

void ExpectNote(const KV::AlertView& alert, const std::string& largeText)
{
    EXPECT_EQ(alert.kind, kDGAlertNote);
    EXPECT_EQ(alert.title, std::optional<std::string>("Kommentar"));
    EXPECT_EQ(alert.largeText, std::optional<std::string>(largeText));
    EXPECT_EQ(alert.smallText, std::nullopt);
    EXPECT_EQ(alert.buttons, std::vector<std::string>{"OK"});
}

const char kNoContainers[] =
    "Es befinden sich keine passenden Container Subtypes in der geladenen Bibliothek, um "
    "diese Funktion zu aktivieren.";

TEST_F(SaveCommand, WithoutContainerTypesOnlyThatNoteAppearsEvenWithNothingSelected)
{
    library.Add(PartSpec("Tisch.qbm"));
    Start("");
    Menu({"button 1"});
    const auto alerts = Alerts();
    ASSERT_EQ(alerts.size(), 1u);
    ExpectNote(alerts[0], kNoContainers);
    EXPECT_EQ(ui.Events().size(), 1u);
}

TEST_F(SaveCommand, WithNothingSelectedTheNoteSaysSoAndNoDialogOpens)
{
    AddShelfType();
    Start("Tisch Esstisch 2 0 0 1.60 0.90 0.75\n");
    Menu({"button 1"});
    const auto alerts = Alerts();
    ASSERT_EQ(alerts.size(), 1u);
    ExpectNote(alerts[0], "Um diese Funktion zu nutzen, m\xFCssen Sie zuerst ein oder mehrere "
                          "Elemente ausw\xE4hlen.");
    EXPECT_EQ(ui.Events().size(), 1u);
}

TEST_F(SaveCommand, AnotherMenuListChangesNothingAndSwitchesNoResourceModule)
{
    AddShelfType();
    Start();
    kvhost::Host& host = session.GetHost();
    const size_t writes = host.Journal().writes.size();
    const RSModuleId before = RSGetActiveModule();
    kvsdk::MenuParams params{};
    params.menuListId = 32501;
    EXPECT_EQ(host.MenuHandler()(&params), 0);
    EXPECT_EQ(RSGetActiveModule(), before);
    EXPECT_TRUE(ui.Events().empty());
    EXPECT_EQ(host.Journal().writes.size(), writes);
}

struct Cancel {
    const char* name;
    std::vector<std::string> answers;
};

class SaveCommandCancel : public SaveCommand, public ::testing::WithParamInterface<Cancel> {};

TEST_P(SaveCommandCancel, ShowsNoMessageAndWritesNothing)
{
    AddShelfType();
    Start();
    const size_t writes = session.GetHost().Journal().writes.size();
    Menu(GetParam().answers);
    EXPECT_TRUE(Alerts().empty());
    EXPECT_EQ(session.GetHost().Journal().writes.size(), writes);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SaveCommandCancel,
    ::testing::Values(Cancel{"TypeDialogCancelled", {"click Abbrechen"}},
                      Cancel{"TypeDialogClosed", {"cancel"}},
                      Cancel{"SaveDialogCancelled", {"click Ausw\xC3\xA4hlen", "cancel"}}),
    [](const ::testing::TestParamInfo<Cancel>& param) { return std::string(param.param.name); });

TEST_F(SaveCommand, TheDialogListsEveryTypeWithItsOwnCatalogueIndex)
{
    AddShelfType();
    AddCupboardType();
    Start();
    Menu({"select Schrank-Typ", "click Ausw\xC3\xA4hlen", "name Schrank-Hoch.qbm", "button 1"});

    ASSERT_FALSE(ui.Events().empty());
    const KV::UiEvent& dialog = ui.Events()[0];
    ASSERT_EQ(dialog.kind, KV::UiEvent::Dialog);
    EXPECT_EQ(dialog.dialog.items[3].entries, (std::vector<std::string>{"Regal-Typ", "Schrank-Typ"}));
    // The second entry's value chose the second container type.
    EXPECT_EQ(ReadPart("Schrank-Hoch.qbm").ParentUnID(), cupboardTypeId);
}

TEST_F(SaveCommand, SavedComponentDerivesFromTheTypeAndTheMacroCallsIt)
{
    AddShelfType();
    Start();
    Menu({"click Ausw\xC3\xA4hlen", "name Regal-Hoch", "button 1"});

    const auto alerts = Alerts();
    ASSERT_EQ(alerts.size(), 1u);
    ExpectNote(alerts[0], "Das neue eigene Objekt \"Regal-Hoch.qbm\" wird in den "
                          "Einstellungsdialogen der passenden Objekte verf\xFCgbar sein.");

    const LibPartFile component = ReadPart("Regal-Hoch.qbm");
    EXPECT_EQ(component.ParentUnID(), shelfTypeId);
    const auto params = Params(component);
    ASSERT_NE(Param(params, "coll_guid"), nullptr);
    EXPECT_EQ(Param(params, "coll_guid")->text, "");
    EXPECT_EQ(Param(params, "coll_name")->text, "");
    EXPECT_DOUBLE_EQ(Param(params, "A")->length, 0.80);
    EXPECT_DOUBLE_EQ(Param(params, "B")->length, 0.40);
    EXPECT_DOUBLE_EQ(Param(params, "ZZYZX")->length, 1.90);
    ASSERT_NE(Param(params, "Farbe"), nullptr);
    EXPECT_EQ(Param(params, "Farbe")->text, "Eiche");
    // The selection's scripts, ended by a zero byte.
    const std::string script2D = Script(component, kvsdk::kSect2DScript);
    ASSERT_FALSE(script2D.empty());
    EXPECT_EQ(script2D.back(), '\0') << script2D;
    EXPECT_FALSE(Script(component, kvsdk::kSect3DScript).empty());

    const LibPartFile macro = ReadPart("Regal-Sammlung.qbm");
    EXPECT_NE(Script(macro, kvsdk::kSectMasterScript).find("pt[1]= \"Regal-Hoch\""), std::string::npos);
    const std::string macro2D = Script(macro, kvsdk::kSect2DScript);
    EXPECT_EQ(macro2D.rfind("![MACRO_CALL", 0), 0u);
    // The template's lines, their "!" turned into tabs, with the file name quoted.
    EXPECT_NE(macro2D.find("if qb_ptype= \"Regal-Hoch\" then\n\n\tcall \"Regal-Hoch.qbm\" parameters "
                           "A=A, B=B, ZZYZX=ZZYZX\n\t\nendif\n"),
              std::string::npos) << macro2D;
}

// A host that also sends whole-library notifications from inside its writes: the
// command still ends with its component called, and those notifications, which arrive
// during the command's own work and change nothing themselves, report no change.
TEST_F(SaveCommand, WholeLibraryNotificationsDuringTheCommandReportNoChange)
{
    AddShelfType();
    Start();
    session.GetHost().SetWholeLibraryNotificationInWrites(true);
    session.GetHost().Journal().Clear();
    Menu({"click Ausw\xC3\xA4hlen", "name Regal-Hoch", "button 1"});

    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_NE(Alerts()[0].largeText.value_or("").find("\"Regal-Hoch.qbm\""), std::string::npos);
    const kvhost::HostJournal& journal = session.GetHost().Journal();
    ASSERT_FALSE(journal.libraryRequests.empty());
    for (const kvhost::LibraryRequestCall& request : journal.libraryRequests)
        EXPECT_EQ(request.modified, 0) << "phase " << request.phase;
    const LibPartFile macro = ReadPart("Regal-Sammlung.qbm");
    EXPECT_NE(Script(macro, kvsdk::kSectMasterScript).find("pt[1]= \"Regal-Hoch\""), std::string::npos);
}

TEST_F(SaveCommand, SavingTheSameComponentAgainShowsNoMessage)
{
    AddShelfType();
    Start();
    Menu({"click Ausw\xC3\xA4hlen", "name Regal-Hoch.qbm", "button 1"});
    ui.ClearEvents();

    // Its own file may be chosen again (the host asks before replacing it); the macro
    // already calls it.
    Menu({"click Ausw\xC3\xA4hlen", "name Regal-Hoch.qbm", "button Ja"});
    const auto alerts = Alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, std::optional<std::string>("Bibliothekselement sichern"));  // only the host's question
    EXPECT_EQ(ReadPart("Regal-Hoch.qbm").ParentUnID(), shelfTypeId);
}

TEST_F(SaveCommand, ANameUsedElsewhereIsRefusedAndTheDefaultOfferedAgain)
{
    AddShelfType();
    library.Add(PartSpec("Alt/Tisch.qbm"));
    Start();
    Menu({"click Ausw\xC3\xA4hlen", "name Tisch.qbm", "button 1", "cancel"});

    std::vector<const KV::UiEvent*> asked;
    for (const KV::UiEvent& event : ui.Events())
        if (event.kind != KV::UiEvent::Dialog)
            asked.push_back(&event);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0]->proposedName, "Bestandteil ohne Namen");
    ASSERT_EQ(asked[1]->kind, KV::UiEvent::Alert);
    EXPECT_EQ(asked[1]->alert.kind, kDGAlertWarning);
    EXPECT_EQ(asked[1]->alert.title, std::optional<std::string>("Warnung!"));
    EXPECT_EQ(asked[1]->alert.largeText,
              std::optional<std::string>("Ein Bibliothekselement mit dem gleichen Namen existiert "
                                         "bereits in den geladenen Bibliotheken. Bitte w\xE4hlen Sie "
                                         "einen anderen Namen!"));
    EXPECT_EQ(asked[1]->alert.buttons, std::vector<std::string>{"Anderen Namen w\xE4hlen"});
    ASSERT_EQ(asked[2]->kind, KV::UiEvent::FileName);
    EXPECT_EQ(asked[2]->proposedName, "Bestandteil ohne Namen");
}

TEST_F(SaveCommand, AnExistingPartsOwnFileIsAcceptedWithoutWarning)
{
    AddShelfType();
    library.Add(PartSpec("Alt/Tisch.qbm"));
    Start();
    Menu({"click Ausw\xC3\xA4hlen", "name Alt/Tisch.qbm", "button Ja", "button 1"});
    const auto alerts = Alerts();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].title, std::optional<std::string>("Bibliothekselement sichern"));  // the host's question
    EXPECT_EQ(alerts[1].kind, kDGAlertNote);
    EXPECT_EQ(ReadPart("Alt/Tisch.qbm").ParentUnID(), shelfTypeId);
}

TEST_F(SaveCommand, ANameTooLongForTheCatalogueIsRefusedWithItsOwnWarning)
{
    AddShelfType();
    Start();
    Menu({"click Ausw\xC3\xA4hlen", "name Ein-sehr-langer-Komponentenname.qbm", "button 1", "cancel"});
    const auto alerts = Alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].kind, kDGAlertWarning);
    EXPECT_EQ(alerts[0].buttons, std::vector<std::string>{"Anderen Namen w\xE4hlen"});
    EXPECT_EQ(session.GetHost().Library().FindByFileName("Ein-sehr-langer-Komponentenname.qbm"), 0);
}

// The very file of a part the add-on itself needs is not offered for replacing: any
// container subtype (a component type or not), any collection macro, the template (here a copy in the library
// folder; the embedded one has no file and its name is in use). The warning comes
// instead, nothing is written, and the save dialog asks again.
TEST_F(SaveCommand, APartTheAddOnNeedsIsNeverReplacedByAComponent)
{
    AddShelfType();
    AddCupboardType();
    library.Add(PartSpec("Mirelo-Vorlage.qbm").Identity(kvtest::TemplateUnID()));
    // Container subtypes that are no component type: one naming no macro, one naming
    // another container subtype. Replacing them would orphan their components all the same.
    library.Add(PartSpec("Leer-Typ.qbm").Parent(kvtest::TemplateUnID()).TemplateParams("", ""));
    library.Add(PartSpec("Falsch-Typ.qbm")
                    .Parent(kvtest::TemplateUnID())
                    .TemplateParams(kvhost::UnIDText(shelfTypeId), "Regal-Typ.qbm"));
    Start();
    const FolderState before = Files();
    for (const char* name : {"Regal-Typ", "Schrank-Typ.qbm", "Regal-Sammlung", "Schrank-Sammlung.qbm",
                             "Mirelo-Vorlage.qbm", "Leer-Typ", "Falsch-Typ"}) {
        SCOPED_TRACE(name);
        ui.ClearEvents();
        // The host asks before it replaces the file; the add-on refuses after the yes.
        Menu({"click Ausw\xC3\xA4hlen", std::string("name ") + name, "button Ja", "button 1", "cancel"});
        const auto alerts = Alerts();
        ASSERT_EQ(alerts.size(), 2u);  // the host's question, then the add-on's warning
        EXPECT_EQ(alerts[1].kind, kDGAlertWarning);
        EXPECT_EQ(alerts[1].title, std::optional<std::string>("Warnung!"));
        EXPECT_EQ(alerts[1].largeText,
                  std::optional<std::string>("Dieses Bibliothekselement ist ein Container Subtype, ein "
                                             "Sammlungs-Macro oder die Vorlage des Mirelo Add-Ons und kann "
                                             "nicht durch eine eigene Komponente ersetzt werden. Bitte "
                                             "w\xE4hlen Sie einen anderen Namen!"));
        EXPECT_EQ(alerts[1].smallText, std::nullopt);
        EXPECT_EQ(alerts[1].buttons, std::vector<std::string>{"Anderen Namen w\xE4hlen"});
        EXPECT_TRUE(Files() == before) << "a part the add-on needs was written";
    }
}

// A link to a collection macro or a container type is that part, not a second one: the
// type is listed once, and a component saved under a link's name is refused as one
// saved under the part's own name, after the host's question names the real file.
TEST_F(SaveCommand, ALinkToAPartTheAddOnNeedsIsThatPart)
{
    if (!kvtest::CanMakeLinks(library.Folder()))
        GTEST_SKIP() << "this file system makes no links";
    AddShelfType();
    std::filesystem::create_symlink(shelfMacroPath, library.PathOf("A-Sammlung.qbm"));  // sorts before the type
    std::filesystem::create_symlink(library.PathOf("Regal-Typ.qbm"), library.PathOf("Zz-Typ.qbm"));
    Start();
    const FolderState before = Files();
    struct Case {
        const char* name;
        const char* real;
    } cases[] = {{"A-Sammlung", "Regal-Sammlung.qbm"}, {"Zz-Typ", "Regal-Typ.qbm"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.ClearEvents();
        Menu({"click Ausw\xC3\xA4hlen", std::string("name ") + c.name, "button Ja", "button 1", "cancel"});
        ASSERT_FALSE(ui.Events().empty());
        ASSERT_EQ(ui.Events()[0].kind, KV::UiEvent::Dialog);
        EXPECT_EQ(ui.Events()[0].dialog.items[3].entries, std::vector<std::string>{"Regal-Typ"});
        const auto alerts = Alerts();
        ASSERT_EQ(alerts.size(), 2u);  // the host's question, then the add-on's warning
        EXPECT_EQ(alerts[0].largeText, std::optional<std::string>(std::string(c.real) +
                                                                  " ist bereits vorhanden. M\xF6" "chten Sie sie ersetzen?"));
        EXPECT_EQ(alerts[1].buttons, std::vector<std::string>{"Anderen Namen w\xE4hlen"});
        EXPECT_TRUE(Files() == before) << "a part the add-on needs was written";
    }
}

// What makes the collection macro read-only: its own file, or its folder, in which
// the host can make no temporary file to replace it.
struct ReadOnlyPlace {
    const char* name;
    bool folder;
};

void PrintTo(const ReadOnlyPlace& place, std::ostream* out)
{
    *out << place.name;
}

class SaveCommandReadOnlyMacro : public SaveCommand, public ::testing::WithParamInterface<ReadOnlyPlace> {};

TEST_P(SaveCommandReadOnlyMacro, GivesTheWarningAndTheComponentStillExists)
{
    AddShelfType();
    std::filesystem::create_directory(library.PathOf("Neu"));  // where the component goes
    const std::string readOnly = GetParam().folder ? library.Folder() : shelfMacroPath;
    if (GetParam().folder && !kvtest::CanCloseFolders(library.Folder()))
        GTEST_SKIP() << "this system cannot close a folder to new files (no write bit, no access lists)";
    ASSERT_EQ(chmod(readOnly.c_str(), GetParam().folder ? 0555 : 0444), 0);
    Start();
    Menu({"click Ausw\xC3\xA4hlen", "name Neu/Regal-Hoch.qbm", "button 1"});
    ASSERT_EQ(chmod(readOnly.c_str(), GetParam().folder ? 0755 : 0644), 0);

    const auto alerts = Alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].kind, kDGAlertWarning);
    EXPECT_EQ(alerts[0].title, std::optional<std::string>("Warnung!"));
    EXPECT_EQ(alerts[0].largeText,
              std::optional<std::string>("Das Add-On kann dieses Macro nicht \xFC" "berschreiben:\r\n"
                                         "\"Regal-Sammlung.qbm\""));
    EXPECT_NE(alerts[0].smallText->find("bis das Sammlungs-Macro aktualisiert wurde."), std::string::npos);
    EXPECT_EQ(ReadPart("Neu/Regal-Hoch.qbm").ParentUnID(), shelfTypeId);
    EXPECT_EQ(Script(ReadPart("Regal-Sammlung.qbm"), kvsdk::kSect2DScript), kShelfMacro2D);
}

INSTANTIATE_TEST_SUITE_P(Places, SaveCommandReadOnlyMacro,
                         ::testing::Values(ReadOnlyPlace{"File", false}, ReadOnlyPlace{"Folder", true}),
                         [](const ::testing::TestParamInfo<ReadOnlyPlace>& place) { return place.param.name; });

// A container type whose dimensions are not all lengths: the selection's size goes
// only into parameters of the length kind; any other keeps the container type's value,
// whether the host holds it in the record or, when it is long, in a handle.
struct Dimension {
    const char* name;
    std::optional<std::string> text;  // none: a length
    double selection;                 // the size of the plan's selected shelf
};

struct Dimensions {
    const char* name;
    std::vector<Dimension> params;
};

void PrintTo(const Dimensions& dimensions, std::ostream* out)
{
    *out << dimensions.name;
}

class SaveCommandDimensions : public SaveCommand, public ::testing::WithParamInterface<Dimensions> {};

TEST_P(SaveCommandDimensions, GoOnlyIntoLengthsAnyOtherKindKeepsTheContainerTypesValue)
{
    PartSpec macro("Regal-Sammlung.qbm");
    library.Add(macro);
    PartSpec type("Regal-Typ.qbm");
    type.Parent(kvtest::TemplateUnID());
    for (const Dimension& dimension : GetParam().params) {
        if (dimension.text)
            type.Text(dimension.name, *dimension.text);
        else
            type.Length(dimension.name, 1.0);
    }
    type.Text("coll_guid", macro.UnIDText()).Text("coll_name", "Regal-Sammlung.qbm");
    library.Add(type);
    Start();
    Menu({"click Ausw\xC3\xA4hlen", "name Regal-Hoch", "button 1"});

    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_EQ(Alerts()[0].kind, kDGAlertNote);
    const auto params = Params(ReadPart("Regal-Hoch.qbm"));
    for (const Dimension& dimension : GetParam().params) {
        SCOPED_TRACE(dimension.name);
        const PartParam* param = Param(params, dimension.name);
        ASSERT_NE(param, nullptr);
        if (dimension.text) {
            EXPECT_EQ(param->Kind(), kvhost::kParamText);
            EXPECT_EQ(param->text, *dimension.text);
        } else {
            EXPECT_DOUBLE_EQ(param->length, dimension.selection);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SaveCommandDimensions,
    ::testing::Values(Dimensions{"LongTextHeight", {{"A", "breit", 0}, {"B", std::nullopt, 0.40},
                                                    {"ZZYZX", std::string(300, 'h'), 0}}},
                      Dimensions{"ShortTextHeight", {{"A", std::nullopt, 0.80}, {"B", "tief", 0},
                                                     {"ZZYZX", "hoch", 0}}}),
    [](const ::testing::TestParamInfo<Dimensions>& param) { return std::string(param.param.name); });

// The host does not store the collection macro's new scripts (a folder it may not
// write, a full disk; or it answers the write as done and does not do it): the
// component exists, but the save says the macro was not written, not that the
// component is available. The next refresh without the fault writes the macro.
class SaveCommandMacroNotStored : public SaveCommand, public ::testing::WithParamInterface<int32_t> {};

TEST_P(SaveCommandMacroNotStored, GivesTheWarningNotTheSuccessNote)
{
    AddShelfType();
    Start();
    // The macro's second write, its master script, is the first that changes it: the
    // start-up refresh left its parameter script as the update writes it again.
    session.GetHost().Services().FailCallOfSlot(kvsdk::kSlotUpdateLibPartSection, 2, GetParam());
    Menu({"click Ausw\xC3\xA4hlen", "name Regal-Hoch.qbm", "button 1"});

    EXPECT_TRUE(session.GetHost().Services().InjectedFailureHit());
    const auto alerts = Alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].kind, kDGAlertWarning);
    EXPECT_EQ(alerts[0].largeText,
              std::optional<std::string>("Das Add-On kann dieses Macro nicht \xFC" "berschreiben:\r\n"
                                         "\"Regal-Sammlung.qbm\""));
    EXPECT_NE(alerts[0].smallText->find("bis das Sammlungs-Macro aktualisiert wurde."), std::string::npos);
    EXPECT_EQ(ReadPart("Regal-Hoch.qbm").ParentUnID(), shelfTypeId);

    std::string error;
    ASSERT_EQ(session.Execute("reload", &error), kvhost::Session::Outcome::Continue) << error;
    EXPECT_NE(Script(ReadPart("Regal-Sammlung.qbm"), kvsdk::kSectMasterScript).find("pt[1]= \"Regal-Hoch\""),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(HostAnswers, SaveCommandMacroNotStored,
                         ::testing::Values(int32_t(kvsdk::kErrWriteFailed), int32_t(0)),
                         [](const ::testing::TestParamInfo<int32_t>& param) {
                             return std::string(param.param == 0 ? "AnsweredAsWritten" : "Refused");
                         });

struct HostFailure {
    const char* name;
    int slot;
    int64_t nth;  // counted from the menu command on
};

// By name: printed as raw bytes, the record's padding would be read uninitialised.
void PrintTo(const HostFailure& failure, std::ostream* out)
{
    *out << failure.name;
}

class SaveCommandHostFailure : public SaveCommand, public ::testing::WithParamInterface<HostFailure> {};

TEST_P(SaveCommandHostFailure, ReportsTheInternalErrorLeaksNothingAndLeavesTheFlagsClear)
{
    AddShelfType();
    Start();
    const int64_t liveBlocks = KVMemLiveBlocks();
    session.GetHost().Services().FailCallOfSlot(GetParam().slot, GetParam().nth);
    Menu({"click Ausw\xC3\xA4hlen", "name Regal-Hoch.qbm", "button 1"});

    EXPECT_TRUE(session.GetHost().Services().InjectedFailureHit());
    const auto alerts = Alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].kind, kDGAlertError);
    EXPECT_EQ(alerts[0].title, std::optional<std::string>("Fehler!"));
    EXPECT_EQ(alerts[0].largeText, std::optional<std::string>("Interner Add-On Fehler!"));
    EXPECT_EQ(alerts[0].smallText, std::optional<std::string>("Mirelo Add-On beendet."));
    EXPECT_EQ(KVMemLiveBlocks(), liveBlocks);
    // What the host saved stays as it saved it: no component, least of all one
    // without the container type's parameters.
    EXPECT_NE(ReadPart("Regal-Hoch.qbm").ParentUnID(), shelfTypeId);

    // With the flags clear, the next refresh brings the macro up to date again.
    library.Add(PartSpec("Regal-Neu.qbm").Parent(shelfTypeId));
    std::string error;
    ASSERT_EQ(session.Execute("reload", &error), kvhost::Session::Outcome::Continue) << error;
    EXPECT_NE(Script(ReadPart("Regal-Sammlung.qbm"), kvsdk::kSectMasterScript).find("pt[1]= \"Regal-Neu\""),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Services, SaveCommandHostFailure,
    // The name prompt searches first; then the save looks up the part the host saved,
    // and reads its 2D and 3D scripts, its parameters and the container type's, which
    // become the component's parameter section.
    ::testing::Values(HostFailure{"SearchForTheSavedPart", kvsdk::kSlotSearchLibPart, 2},
                      HostFailure{"Read2DScript", kvsdk::kSlotGetLibPartSection, 1},
                      HostFailure{"Read3DScript", kvsdk::kSlotGetLibPartSection, 2},
                      HostFailure{"ReadTheContainerTypesParams", kvsdk::kSlotGetLibPartParams, 2},
                      HostFailure{"BuildTheParamSection", kvsdk::kSlotBuildParamSection, 1},
                      HostFailure{"AddTheParamSection", kvsdk::kSlotAddLibPartSection, 1}),
    [](const ::testing::TestParamInfo<HostFailure>& param) { return std::string(param.param.name); });

struct ReplaceFailure {
    const char* name;
    int slot;       // the service that fails, counted from the second menu command on
    int64_t nth;
    bool fullDisk;  // or: the disk fills up as the component is written
};

void PrintTo(const ReplaceFailure& failure, std::ostream* out)
{
    *out << failure.name;
}

class SaveCommandReplaceFailure : public SaveCommand, public ::testing::WithParamInterface<ReplaceFailure> {};

// A save over an existing component that fails once the host has saved the selection
// leaves the old component as it was, on disk and in the library: never the plain part
// the host saved in its place, which no macro calls.
TEST_P(SaveCommandReplaceFailure, LeavesTheOldComponentAsItWas)
{
    AddShelfType();
    Start();
    Menu({"click Ausw\xC3\xA4hlen", "name Regal-Hoch.qbm", "button 1"});
    const std::string path = library.PathOf("Regal-Hoch.qbm");
    std::vector<uint8_t> before;
    std::string error;
    ASSERT_TRUE(kvhost::ReadWholeFile(path, &before, &error)) << error;
    ui.ClearEvents();

    kvhost::Host& host = session.GetHost();
    if (GetParam().fullDisk)
        kvhost::SetWriteFaultHook([&host](const std::string&) {
            return host.Services().CurrentSlot() == kvsdk::kSlotFinishLibPart ? ENOSPC : 0;
        });
    else
        host.Services().FailCallOfSlot(GetParam().slot, GetParam().nth);
    Menu({"click Ausw\xC3\xA4hlen", "name Regal-Hoch.qbm", "button Ja"});
    kvhost::SetWriteFaultHook(nullptr);

    const auto alerts = Alerts();
    ASSERT_EQ(alerts.size(), 2u);  // the host's question, then the add-on's error
    EXPECT_EQ(alerts[1].largeText, std::optional<std::string>("Interner Add-On Fehler!"));
    std::vector<uint8_t> after;
    ASSERT_TRUE(kvhost::ReadWholeFile(path, &after, &error)) << error;
    EXPECT_TRUE(after == before) << "the old component's file changed";
    const kvhost::LibraryPart* loaded = host.Library().Get(host.Library().FindByPath(path));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Parent(), shelfTypeId) << "the library shows the part the host saved";

    ASSERT_EQ(session.Execute("reload", &error), kvhost::Session::Outcome::Continue) << error;
    EXPECT_EQ(ReadPart("Regal-Hoch.qbm").ParentUnID(), shelfTypeId);
    EXPECT_NE(Script(ReadPart("Regal-Sammlung.qbm"), kvsdk::kSectMasterScript).find("pt[1]= \"Regal-Hoch\""),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    AfterTheHostsSave, SaveCommandReplaceFailure,
    ::testing::Values(ReplaceFailure{"FullDiskAtTheComponentsWrite", 0, 0, true},
                      ReplaceFailure{"Read2DScript", kvsdk::kSlotGetLibPartSection, 1, false},
                      ReplaceFailure{"AddTheParamSection", kvsdk::kSlotAddLibPartSection, 1, false}),
    [](const ::testing::TestParamInfo<ReplaceFailure>& param) { return std::string(param.param.name); });

} // namespace

// A type whose components the last refresh could not all collect is offered all the
// same; the save collects them again, so that its macro calls them all, and refuses
// with its own warning, before anything is written, when it still cannot.
class SaveCommandIncompleteType : public SaveCommand {
protected:
    void SetUp() override
    {
        AddShelfType();
        library.Add(PartSpec("Regal-Alt.qbm").Parent(shelfTypeId, {kvtest::TemplateUnID()}));
        Start();
        // The refresh reads the container type, then its component.
        session.GetHost().Services().FailCallOfSlot(kvsdk::kSlotGetLibPart, 2);
        std::string error;
        ASSERT_EQ(session.Execute("reload", &error), kvhost::Session::Outcome::Continue) << error;
        ASSERT_TRUE(session.GetHost().Services().InjectedFailureHit());
        macroBefore = Script(ReadPart("Regal-Sammlung.qbm"), kvsdk::kSectMasterScript);
        ui.ClearEvents();
    }

    std::string macroBefore;
};

TEST_F(SaveCommandIncompleteType, IsOfferedAndTheSaveCollectsItsComponentsAgain)
{
    Menu({"click Ausw\xC3\xA4hlen", "name Regal-Hoch", "button 1"});
    ASSERT_FALSE(ui.Events().empty());
    EXPECT_EQ(ui.Events()[0].dialog.items[3].entries, std::vector<std::string>{"Regal-Typ"});
    ASSERT_EQ(Alerts().size(), 1u);
    ExpectNote(Alerts()[0], "Das neue eigene Objekt \"Regal-Hoch.qbm\" wird in den "
                            "Einstellungsdialogen der passenden Objekte verf\xFCgbar sein.");
    const std::string master = Script(ReadPart("Regal-Sammlung.qbm"), kvsdk::kSectMasterScript);
    EXPECT_NE(master.find("pt[1]= \"Regal-Alt\""), std::string::npos) << master;
    EXPECT_NE(master.find("pt[2]= \"Regal-Hoch\""), std::string::npos) << master;
}

TEST_F(SaveCommandIncompleteType, IsRefusedWithItsWarningWhenTheComponentsStillCannotBeRead)
{
    session.GetHost().Services().FailCallOfSlot(kvsdk::kSlotGetLibPartCount, 1);
    Menu({"click Ausw\xC3\xA4hlen", "name Regal-Hoch", "button 1"});
    EXPECT_TRUE(session.GetHost().Services().InjectedFailureHit());
    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_EQ(Alerts()[0].kind, kDGAlertWarning);
    EXPECT_EQ(Alerts()[0].title, std::optional<std::string>("Warnung!"));
    EXPECT_EQ(Alerts()[0].largeText,
              std::optional<std::string>(
                  "Die Komponenten dieses Typs konnten nicht alle gelesen werden. Damit im Sammlungs-Macro "
                  "keine Aufrufe verloren gehen, wurde nichts gesichert. Bitte laden Sie die Bibliothek neu "
                  "und versuchen Sie es noch einmal."));
    EXPECT_EQ(Alerts()[0].buttons, std::vector<std::string>{"OK"});
    EXPECT_FALSE(std::ifstream(library.PathOf("Regal-Hoch.qbm")).good());
    EXPECT_EQ(Script(ReadPart("Regal-Sammlung.qbm"), kvsdk::kSectMasterScript), macroBefore);
}
