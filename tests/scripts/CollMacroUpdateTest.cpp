// The collection macro update against the host stand-in, on real part files.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PartSpec.h"
#include "ScriptsFixture.h"
#include "TemplatePart.h"
#include "TestLibrary.h"
#include "catalogue/NestedCalls.h"
#include "catalogue/NotificationHandler.h"
#include "frame/BoundedCopy.h"
#include "kvhost/part/LibPartFile.h"
#include "kvhost/system/FileSystem.h"
#include "kvhost/system/TestHooks.h"
#include "kvhost/services/Host.h"
#include "kvplatform/DG.h"
#include "kvplatform/Debug.h"
#include "kvplatform/UiDriver.h"

namespace scripts_test {
namespace {

namespace fs = std::filesystem;
using namespace kvsdk;

const std::string kHostVersion = "10";

std::string Header(const std::string& name, const std::string& version = kHostVersion)
{
    return "!\n!\tName\t: " + name + "\n!\tVersion\t: " + version + "\n!\tWritten by Mirelo Add-On\n!\n";
}

const std::string kEndText = "\n\nend pt\n";

// The scripts a library author gives a collection macro; codes without text are left out.
struct MacroScripts {
    std::string script2D, script3D, master, param;
};

class CollMacroUpdate : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterAddOnResources(); }

    void SetUp() override
    {
        host_ = std::make_unique<kvhost::Host>();
        state_.PointAt(*host_);
        resources_.emplace();
        liveBlocks_ = KVMemLiveBlocks();
    }

    void TearDown() override
    {
        KVMemNoFailures();
        const int64_t live = KVMemLiveBlocks();
        resources_.reset();
        host_.reset();
        EXPECT_EQ(live, liveBlocks_) << "blocks or handles left behind";
    }

    // Writes a collection macro file into the library folder; returns its unique ID.
    std::string WriteMacro(const std::string& fileName, const MacroScripts& scripts)
    {
        const kvtest::PartSpec macro = kvtest::PartSpec(fileName)
                                           .Script(kSect2DScript, scripts.script2D)
                                           .Script(kSect3DScript, scripts.script3D)
                                           .Script(kSectMasterScript, scripts.master)
                                           .Script(kSectParamScript, scripts.param);
        library_.Add(macro);
        return macro.UnIDText();
    }

    void LoadLibrary() { kvtest::LoadLibraryFolder(*host_, library_.Folder()); }

    // Loads the library with a container subtype "Regal-Container" of the collection
    // macro "Sammlung.qbm" (unique ID `guid`) and these components, and the add-on's
    // notification handler, as a session starts it.
    void LoadWithContainer(const std::string& guid, const std::vector<std::string>& components)
    {
        const kvtest::PartSpec container = kvtest::PartSpec("Regal-Container.qbm")
                                               .Parent(kvtest::TemplateUnID())
                                               .TemplateParams(guid, "Sammlung.qbm");
        library_.Add(container);
        for (const std::string& component : components)
            library_.Add(kvtest::PartSpec(component).Parent(container.Id()));
        LoadLibrary();
        kvtest::AddTemplate(*host_);
        state_.SetManager(&manager_);
        host_->SetNotificationHandler(&mirelo::NotificationHandler);
    }

    // A catalogue entry for the collection macro `collName`; returns its index.
    int32_t AddEntry(const std::string& collName, const std::string& collGuid,
                     const std::vector<std::string>& members = {}, bool valid = true)
    {
        SCollMacroId entry;
        entry.valid = valid;
        mirelo::CopyText(entry.collName, collName.c_str());
        mirelo::CopyText(entry.collGuid, collGuid.c_str());
        mirelo::CopyText(entry.typeName, "Container");
        mirelo::CopyText(entry.subtypeUnID, "");
        entry.subtypeIndex = 0;
        entry.collIndex = host_->Library().FindByFileName(collName);  // as the scan finds it
        EXPECT_TRUE(manager_.collMacros.Append(entry));
        manager_.containerCount = int32_t(manager_.collMacros.Count());
        const int32_t index = manager_.containerCount - 1;
        for (const std::string& member : members)
            AddMember(index, member);
        return index;
    }

    void AddMember(int32_t entry, const std::string& fileName)
    {
        Members& members = manager_.collMacros[uint32_t(entry)].members;
        LibPartMainData member;
        member.Set(int32_t(members.Count() + 100), fileName.c_str());
        ASSERT_TRUE(members.Append(member));
    }

    std::vector<uint8_t> FileBytes(const std::string& fileName) const
    {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(kvhost::ReadWholeFile(library_.PathOf(fileName), &bytes, &error)) << error;
        return bytes;
    }

    // A script of the file on disk, or none when the file has no such section. A
    // script the add-on wrote ends with the text's zero byte, which is left out here.
    std::optional<std::string> Script(const std::string& fileName, uint32_t code) const
    {
        kvhost::LibPartFile part;
        std::string error;
        EXPECT_TRUE(kvhost::DecodeLibPartFile(FileBytes(fileName), fileName, &part, &error)) << error;
        const kvhost::PartSection* section = part.Find(code);
        if (section == nullptr)
            return std::nullopt;
        std::string text(section->content.begin(), section->content.end());
        if (!text.empty() && text.back() == '\0')
            text.pop_back();
        return text;
    }

    void ExpectScripts(const std::string& fileName, const std::string& param, const std::string& master,
                       const std::string& drawing)
    {
        EXPECT_EQ(Script(fileName, kSectParamScript), param);
        EXPECT_EQ(Script(fileName, kSectMasterScript), master);
        EXPECT_EQ(Script(fileName, kSect3DScript), drawing);
        EXPECT_EQ(Script(fileName, kSect2DScript), drawing);
    }

    size_t Writes() const { return host_->Journal().writes.size(); }

    void MakeReadOnly(const std::string& fileName)
    {
        fs::permissions(library_.PathOf(fileName), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }

    kvtest::TestLibrary library_;
    std::unique_ptr<kvhost::Host> host_;
    kvtest::ScriptedUser ui_;
    CCollMacroManager manager_;
    kvtest::AddOnState state_;

private:
    std::optional<mirelo::CActiveAddOnResources> resources_;
    int64_t liveBlocks_ = 0;
};

// The refresh's warning that it cannot overwrite the collection macro `collName`.
void ExpectRefreshWarning(const KV::AlertView& alert, const std::string& collName)
{
    EXPECT_EQ(alert.kind, kDGAlertWarning);
    EXPECT_EQ(alert.title, "Warnung!");
    EXPECT_EQ(alert.largeText, "Das Mirelo Add-On kann dieses Macro nicht \xFC" "berschreiben:\r\n\"" + collName + "\"");
    EXPECT_EQ(alert.smallText,
              "Die Erstellung der eigenen Komponenten konnte nicht durchgef\xFChrt werden. Das Sammlungs-Macro "
              "ist evtl. von einer Archiv-Datei geladen worden oder kann nur lesen. ");
    EXPECT_EQ(alert.buttons, std::vector<std::string>{"OK"});
}

const std::string kTemplateBlock = "![MACRO_CALL\n!call \"Vorlage.qbm\" parameters A=A, B=B\n!end\nMACRO_CALL]";

const MacroScripts kAuthorsMacro = {
    "! 2D\nproject2 3, 270, 2\n",
    "! Vorlage\n" + kTemplateBlock.substr(1) + "\nblock a, b, 1\n",
    "values \"qb_ptype\" \"\"\n",
    "",
};

std::string CallFor(const std::string& name)
{
    return "if qb_ptype= \"" + name + "\" then\n\n\tcall \"" + name +
           ".qbm\" parameters A=A, B=B\n\tend\n\nendif\n";
}

TEST_F(CollMacroUpdate, NewMemberRewritesAllFourScriptsWithTheMarkerBlockFirst)
{
    const std::string guid = WriteMacro("Sammlung.qbm", kAuthorsMacro);
    LoadLibrary();
    const int32_t entry = AddEntry("Sammlung.qbm", guid, {"Stuhl.qbm"});

    EXPECT_EQ(manager_.UpdateCollMacro(entry), CCollMacroManager::kWritten);
    EXPECT_TRUE(manager_.libraryModified);
    EXPECT_FALSE(manager_.WritingSections());  // cleared when the writes end
    EXPECT_EQ(Writes(), 4u);
    const std::string header = Header("Sammlung.qbm");
    ExpectScripts("Sammlung.qbm", header + kEndText, header + "\n\ndim pt[1]\n\npt[1]= \"Stuhl\"",
                  kTemplateBlock + "\n" + header + "\n\n\n" + CallFor("Stuhl"));

    // The template now comes from the 2D script, and gives the same call block.
    manager_.libraryModified = false;
    EXPECT_EQ(manager_.UpdateCollMacro(entry), CCollMacroManager::kUnchanged);
    EXPECT_EQ(Writes(), 4u);

    AddMember(entry, "Tisch.qbm");
    EXPECT_EQ(manager_.UpdateCollMacro(entry), CCollMacroManager::kWritten);
    EXPECT_EQ(Writes(), 8u);
    ExpectScripts("Sammlung.qbm", header + kEndText,
                  header + "\n\ndim pt[2]\n\npt[1]= \"Stuhl\"\npt[2]= \"Tisch\"",
                  kTemplateBlock + "\n" + header + "\n\n\n" + CallFor("Stuhl") + CallFor("Tisch"));
    EXPECT_EQ(manager_.UpdateCollMacro(entry), CCollMacroManager::kUnchanged);
}

TEST_F(CollMacroUpdate, MacroWithoutTemplateGetsTheDefaultCalls)
{
    const std::string guid = WriteMacro("Sammlung.qbm", {"! nothing\n", "", "", ""});
    LoadLibrary();
    const int32_t entry = AddEntry("Sammlung.qbm", guid, {"Stuhl.qbm"});
    EXPECT_EQ(manager_.UpdateCollMacro(entry), CCollMacroManager::kWritten);
    const std::string header = Header("Sammlung.qbm");
    ExpectScripts("Sammlung.qbm", header + kEndText, header + "\n\ndim pt[1]\n\npt[1]= \"Stuhl\"",
                  header + "\n\n\nif qb_ptype= \"Stuhl\" then\n\tcall \"Stuhl.qbm\" parameters A=A, B=B, "
                           "ZZYZX=ZZYZX\n\tend\nendif\n");
}

// Reports the host's version plus one, for the test below.
int32_t NewerHostVersion(int32_t token, uint32_t opCode, intptr_t arg1, intptr_t arg2);
kvsdk::RequestFn gHostApplicationRequest = nullptr;

int32_t NewerHostVersion(int32_t token, uint32_t opCode, intptr_t arg1, intptr_t arg2)
{
    const int32_t result = gHostApplicationRequest(token, opCode, arg1, arg2);
    if (opCode == kOpApplicationInfo)
        ++reinterpret_cast<ApplicationInfo*>(arg1)->version;
    return result;
}

TEST_F(CollMacroUpdate, UpToDateMacroIsLeftAloneWhateverTheHostVersion)
{
    const std::string guid = WriteMacro("Sammlung.qbm", kAuthorsMacro);
    LoadLibrary();
    const int32_t entry = AddEntry("Sammlung.qbm", guid, {"Stuhl.qbm", "Tisch.qbm"});
    ASSERT_EQ(manager_.UpdateCollMacro(entry), CCollMacroManager::kWritten);
    const std::vector<uint8_t> written = FileBytes("Sammlung.qbm");
    manager_.libraryModified = false;
    host_->Journal().Clear();

    EXPECT_EQ(manager_.UpdateCollMacro(entry), CCollMacroManager::kUnchanged);

    gHostApplicationRequest = reinterpret_cast<kvsdk::RequestFn>(mirelo::gHostCalls.slots[kSlotApplicationRequest]);
    mirelo::gHostCalls.slots[kSlotApplicationRequest] = reinterpret_cast<kvsdk::HostEntry>(&NewerHostVersion);
    EXPECT_EQ(manager_.UpdateCollMacro(entry), CCollMacroManager::kUnchanged);

    EXPECT_EQ(Writes(), 0u);
    EXPECT_FALSE(manager_.libraryModified);
    EXPECT_EQ(FileBytes("Sammlung.qbm"), written);
}

TEST_F(CollMacroUpdate, MacroWithoutMembersKeepsOnlyItsMarkerBlockIn2DAnd3D)
{
    const std::string plain = WriteMacro("Leer.qbm", {"! old 2D\n", "! old 3D\n", "old master\n", "old values\n"});
    const std::string withBlock = WriteMacro("Vorlage.qbm", kAuthorsMacro);
    LoadLibrary();
    const int32_t plainEntry = AddEntry("Leer.qbm", plain);
    const int32_t blockEntry = AddEntry("Vorlage.qbm", withBlock);

    EXPECT_TRUE(manager_.UpdateEmptyCollMacro(plainEntry));
    const std::string emptyList = "\ndim pt[1]\npt[1]= \"\"\n";
    ExpectScripts("Leer.qbm", Header("Leer.qbm") + kEndText, Header("Leer.qbm") + emptyList, "");

    EXPECT_TRUE(manager_.UpdateEmptyCollMacro(blockEntry));
    ExpectScripts("Vorlage.qbm", Header("Vorlage.qbm") + kEndText, Header("Vorlage.qbm") + emptyList,
                  kTemplateBlock + "\n" + Header("Vorlage.qbm"));
    EXPECT_TRUE(manager_.libraryModified);

    // Both are up to date now: nothing more is written.
    host_->Journal().Clear();
    EXPECT_TRUE(manager_.UpdateEmptyCollMacro(plainEntry));
    EXPECT_TRUE(manager_.UpdateEmptyCollMacro(blockEntry));
    EXPECT_EQ(Writes(), 0u);
}

// A macro without script sections lacks every text the update writes: it is written,
// with members or without, and the host adds the sections. Once they are there, it is
// up to date.
TEST_F(CollMacroUpdate, MacroWithoutScriptSectionsIsWrittenAndTheHostAddsThem)
{
    const std::string withMembers = "{0A1B2C3D-0000-0000-0000-000000000001}-{0A1B2C3D-0000-0000-0000-000000000001}";
    const std::string without = "{0A1B2C3D-0000-0000-0000-000000000002}-{0A1B2C3D-0000-0000-0000-000000000002}";
    library_.AddSource("Sammlung.qbm", "part Sammlung\nidentity " + withMembers + "\nparam qb_ptype text \"\" \"T\"\n");
    library_.AddSource("Leer.qbm", "part Leer\nidentity " + without + "\nparam qb_ptype text \"\" \"T\"\n");
    LoadLibrary();
    ASSERT_EQ(Script("Sammlung.qbm", kSect2DScript), std::nullopt);
    ASSERT_EQ(Script("Leer.qbm", kSectMasterScript), std::nullopt);
    const int32_t entry = AddEntry("Sammlung.qbm", withMembers, {"Stuhl.qbm"});
    const int32_t emptyEntry = AddEntry("Leer.qbm", without);

    EXPECT_EQ(manager_.UpdateCollMacro(entry), CCollMacroManager::kWritten);
    EXPECT_TRUE(manager_.UpdateEmptyCollMacro(emptyEntry));
    const std::string header = Header("Sammlung.qbm");
    ExpectScripts("Sammlung.qbm", header + kEndText, header + "\n\ndim pt[1]\n\npt[1]= \"Stuhl\"",
                  header + "\n\n\nif qb_ptype= \"Stuhl\" then\n\tcall \"Stuhl.qbm\" parameters A=A, B=B, "
                           "ZZYZX=ZZYZX\n\tend\nendif\n");
    ExpectScripts("Leer.qbm", Header("Leer.qbm") + kEndText, Header("Leer.qbm") + "\ndim pt[1]\npt[1]= \"\"\n", "");

    host_->Journal().Clear();
    EXPECT_EQ(manager_.UpdateCollMacro(entry), CCollMacroManager::kUnchanged);
    EXPECT_TRUE(manager_.UpdateEmptyCollMacro(emptyEntry));
    EXPECT_EQ(Writes(), 0u);
}

TEST_F(CollMacroUpdate, ReadOnlyMacroIsUntouchedAndThePassWarnsOnce)
{
    const std::string guid = WriteMacro("Gesperrt.qbm", kAuthorsMacro);
    const std::string emptyGuid = WriteMacro("Gesperrt leer.qbm", kAuthorsMacro);
    MakeReadOnly("Gesperrt.qbm");
    MakeReadOnly("Gesperrt leer.qbm");
    LoadLibrary();
    const std::vector<uint8_t> before = FileBytes("Gesperrt.qbm");
    AddEntry("Gesperrt.qbm", guid, {"Stuhl.qbm"});
    AddEntry("Fehlt.qbm", "{00000000-0000-0000-0000-000000000000}-{00000000-0000-0000-0000-000000000000}",
             {"Stuhl.qbm"});                                    // not found: silent
    AddEntry("Gesperrt leer.qbm", emptyGuid, {}, false);        // not valid: skipped

    EXPECT_EQ(manager_.UpdateCollMacro(0), CCollMacroManager::kCannotOverwrite);
    EXPECT_EQ(manager_.UpdateCollMacro(1), CCollMacroManager::kFailed);
    EXPECT_FALSE(manager_.UpdateEmptyCollMacro(2));
    EXPECT_TRUE(ui_.Events().empty());

    ui_.AddAnswer("button OK");
    manager_.UpdateAllCollMacros();
    ASSERT_EQ(ui_.Events().size(), 1u);
    ExpectRefreshWarning(ui_.Events()[0].alert, "Gesperrt.qbm");

    EXPECT_EQ(Writes(), 0u);
    EXPECT_EQ(FileBytes("Gesperrt.qbm"), before);
    EXPECT_FALSE(manager_.libraryModified);
    EXPECT_FALSE(manager_.WritingSections());
}

TEST_F(CollMacroUpdate, PassWhileSectionsAreBeingWrittenTouchesNothing)
{
    const std::string guid = WriteMacro("Sammlung.qbm", kAuthorsMacro);
    LoadLibrary();
    AddEntry("Sammlung.qbm", guid, {"Stuhl.qbm"});
    const std::vector<uint8_t> before = FileBytes("Sammlung.qbm");

    const CWritingSections writing(manager_);
    manager_.UpdateAllCollMacros();
    EXPECT_TRUE(manager_.WritingSections());
    EXPECT_EQ(Writes(), 0u);
    EXPECT_EQ(FileBytes("Sammlung.qbm"), before);
    EXPECT_FALSE(manager_.libraryModified);
}

// The host notifies the add-on from inside every write, also with whole-library
// notifications: the pass still writes every entry it started with, and the rebuild
// of the catalogue waits until the pass is over.
TEST_F(CollMacroUpdate, NotificationsDuringThePassWaitUntilItHasEnded)
{
    const std::string first = WriteMacro("Eins.qbm", kAuthorsMacro);
    const std::string second = WriteMacro("Zwei.qbm", kAuthorsMacro);
    LoadLibrary();
    AddEntry("Eins.qbm", first, {"Stuhl.qbm"});
    AddEntry("Zwei.qbm", second);
    state_.SetManager(&manager_);
    host_->SetNotificationHandler(&mirelo::NotificationHandler);
    host_->SetWholeLibraryNotificationInWrites(true);

    manager_.WithEntriesHeld([this] { manager_.UpdateAllCollMacros(); });
    EXPECT_EQ(Writes(), 8u);
    EXPECT_EQ(Script("Zwei.qbm", kSect2DScript), kTemplateBlock + "\n" + Header("Zwei.qbm"));
    EXPECT_FALSE(manager_.WritingSections());
    // The library has no container subtypes, so the rebuilt catalogue is empty.
    EXPECT_FALSE(manager_.RebuildPending());
    EXPECT_EQ(manager_.collMacros.Count(), 0u);
}

// The road from the host's notification: the refresh finds the container subtype and
// its two components and rewrites their collection macro; a second refresh finds it up
// to date and reports no change.
TEST_F(CollMacroUpdate, WholeLibraryRefreshWritesTheCollectionMacroOnce)
{
    LoadWithContainer(WriteMacro("Sammlung.qbm", kAuthorsMacro), {"Stuhl.qbm", "Tisch.qbm"});

    host_->NotifyWholeLibrary();
    ASSERT_EQ(manager_.collMacros.Count(), 1u);
    const std::string header = Header("Sammlung.qbm");
    ExpectScripts("Sammlung.qbm", header + kEndText,
                  header + "\n\ndim pt[2]\n\npt[1]= \"Stuhl\"\npt[2]= \"Tisch\"",
                  kTemplateBlock + "\n" + header + "\n\n\n" + CallFor("Stuhl") + CallFor("Tisch"));
    ASSERT_FALSE(host_->Journal().libraryRequests.empty());
    EXPECT_EQ(host_->Journal().libraryRequests.back().modified, 1);

    host_->Journal().Clear();
    host_->NotifyWholeLibrary();
    EXPECT_EQ(Writes(), 0u);
    ASSERT_FALSE(host_->Journal().libraryRequests.empty());
    EXPECT_EQ(host_->Journal().libraryRequests.back().modified, 0);
}

// Stands in slots 114 and 120 for another host: it refuses the next `refusals` section
// reads, and answers for a section the part does not have (`missing`) with a code of its
// own, until that section is written.
struct OtherHostsSectionReads {
    static inline GetLibPartSectionFn host = nullptr;
    static inline UpdateLibPartSectionFn hostWrite = nullptr;
    static inline int refusals = 0;
    static inline uint32_t missing = 0;

    static int32_t Read(int32_t token, int32_t index, SectionHeader* header, QBHandle* content)
    {
        if (refusals > 0) {
            --refusals;
            return kErrOutOfMemory;
        }
        if (header != nullptr && header->sectType == missing)
            return int32_t(0x80001234u);
        return host(token, index, header, content);
    }

    static int32_t Write(int32_t token, int32_t index, SectionHeader* header, QBHandle content)
    {
        if (header != nullptr && header->sectType == missing)
            missing = 0;
        return hostWrite(token, index, header, content);
    }

    static void Install()
    {
        auto& slot = mirelo::gHostCalls.slots[kSlotGetLibPartSection];
        host = reinterpret_cast<GetLibPartSectionFn>(slot);
        slot = reinterpret_cast<kvsdk::HostEntry>(&Read);
        auto& writeSlot = mirelo::gHostCalls.slots[kSlotUpdateLibPartSection];
        hostWrite = reinterpret_cast<UpdateLibPartSectionFn>(writeSlot);
        writeSlot = reinterpret_cast<kvsdk::HostEntry>(&Write);
        refusals = 0;
        missing = 0;
    }
};

// A script that may hold the template is asked for again when the host refuses it, so
// that a one-off failure neither loses the template nor stops the update; a script the
// host refuses twice is one the macro does not have, whatever code the host gives.
TEST_F(CollMacroUpdate, RefusedTemplateScriptIsAskedForAgainAndTwoRefusalsMeanNoSuchScript)
{
    const std::string guid = WriteMacro("Sammlung.qbm", kAuthorsMacro);
    LoadLibrary();
    OtherHostsSectionReads::Install();
    const int32_t entry = AddEntry("Sammlung.qbm", guid, {"Stuhl.qbm"});
    // A macro without a 2D script: the template comes from its 3D script.
    OtherHostsSectionReads::missing = kSect2DScript;
    ASSERT_EQ(manager_.UpdateCollMacro(entry), CCollMacroManager::kWritten);
    EXPECT_EQ(OtherHostsSectionReads::missing, 0u) << "the 2D script was not written";
    const std::string header = Header("Sammlung.qbm");
    EXPECT_EQ(Script("Sammlung.qbm", kSect2DScript), kTemplateBlock + "\n" + header + "\n\n\n" + CallFor("Stuhl"));

    // The first section read of an update is the 2D script, which now holds the template.
    OtherHostsSectionReads::refusals = 1;
    EXPECT_EQ(manager_.UpdateCollMacro(entry), CCollMacroManager::kUnchanged);
    AddMember(entry, "Tisch.qbm");
    OtherHostsSectionReads::refusals = 1;
    EXPECT_EQ(manager_.UpdateCollMacro(entry), CCollMacroManager::kWritten);
    EXPECT_EQ(Script("Sammlung.qbm", kSect2DScript),
              kTemplateBlock + "\n" + header + "\n\n\n" + CallFor("Stuhl") + CallFor("Tisch"));
    EXPECT_EQ(OtherHostsSectionReads::refusals, 0);
}

// Every write is judged by reading the section back. A section the host does not
// store (refused, or answered as written and not written) makes the update fail as one
// that cannot overwrite its macro, and leaves the macro stale for the next update to
// mend: with members, the 2D script waits for the 3D script; without, the master
// script is written last and only after the other three.
TEST_F(CollMacroUpdate, SectionTheHostDoesNotStoreFailsTheUpdateAndTheNextOneMendsIt)
{
    struct Case {
        bool members;
        int64_t write;   // with members: parameter, master, 3D, 2D script; without: parameter, 3D, 2D, master
        size_t written;  // the writes that reached the file
    };
    const Case cases[] = {
        {true, 1, 3}, {true, 2, 3}, {true, 3, 2}, {true, 4, 3},
        {false, 1, 2}, {false, 2, 2}, {false, 3, 2}, {false, 4, 3},
    };
    const int32_t answers[] = {kErrWriteFailed, 0};  // refused; answered as written
    for (const int32_t answer : answers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.members ? "with" : "without") + " members, write " +
                         std::to_string(c.write) + (answer == 0 ? ", answered as written" : ", refused"));
            const std::string fileName = "Sammlung " + std::to_string(c.members) + std::to_string(c.write) +
                                         std::to_string(answer == 0) + ".qbm";
            const std::string guid = WriteMacro(fileName, kAuthorsMacro);
            host_ = std::make_unique<kvhost::Host>();
            state_.PointAt(*host_);
            LoadLibrary();
            manager_.collMacros.Clear();
            manager_.libraryModified = false;
            const int32_t entry = AddEntry(fileName, guid);
            if (c.members)
                AddMember(entry, "Stuhl.qbm");
            auto update = [&] {
                return c.members ? manager_.UpdateCollMacro(entry)
                                 : (manager_.UpdateEmptyCollMacro(entry) ? CCollMacroManager::kWritten
                                                                         : CCollMacroManager::kCannotOverwrite);
            };

            host_->Services().FailCallOfSlot(kSlotUpdateLibPartSection, c.write, answer);
            EXPECT_EQ(update(), CCollMacroManager::kCannotOverwrite);
            EXPECT_TRUE(host_->Services().InjectedFailureHit());
            host_->Services().FailCall(0);
            EXPECT_EQ(Writes(), c.written);
            EXPECT_TRUE(manager_.libraryModified) << "sections were written";

            host_->Journal().Clear();
            EXPECT_EQ(update(), CCollMacroManager::kWritten);
            EXPECT_GT(Writes(), 0u) << "the macro was left up to date in part only";
            const std::string header = Header(fileName);
            if (c.members)
                ExpectScripts(fileName, header + kEndText, header + "\n\ndim pt[1]\n\npt[1]= \"Stuhl\"",
                              kTemplateBlock + "\n" + header + "\n\n\n" + CallFor("Stuhl"));
            else
                ExpectScripts(fileName, header + kEndText, header + "\ndim pt[1]\npt[1]= \"\"\n",
                              kTemplateBlock + "\n" + header);
        }
    }
}

// The host stores nothing at all (a folder it may not write, a full disk): the refresh
// warns once, with its cannot-overwrite warning, and reports the library unchanged. A
// later refresh with the fault gone writes the macro and reports it.
int32_t StoreNothing(int32_t, int32_t, SectionHeader*, QBHandle)
{
    return kErrWriteFailed;
}

int32_t AnswerWrittenStoreNothing(int32_t, int32_t, SectionHeader*, QBHandle)
{
    return 0;
}

TEST_F(CollMacroUpdate, RefreshThatCannotStoreTheMacroWarnsOnceAndReportsNoChange)
{
    LoadWithContainer(WriteMacro("Sammlung.qbm", kAuthorsMacro), {"Stuhl.qbm"});
    const std::vector<uint8_t> before = FileBytes("Sammlung.qbm");
    const kvsdk::HostEntry hostWrite = mirelo::gHostCalls.slots[kSlotUpdateLibPartSection];

    for (const auto fault : {&StoreNothing, &AnswerWrittenStoreNothing}) {
        SCOPED_TRACE(fault == &StoreNothing ? "refused" : "answered as written");
        mirelo::gHostCalls.slots[kSlotUpdateLibPartSection] = reinterpret_cast<kvsdk::HostEntry>(fault);
        ui_.ClearEvents();
        host_->Journal().Clear();
        ui_.AddAnswer("button OK");
        host_->NotifyWholeLibrary();
        ASSERT_EQ(ui_.Events().size(), 1u);
        ExpectRefreshWarning(ui_.Events()[0].alert, "Sammlung.qbm");
        ASSERT_FALSE(host_->Journal().libraryRequests.empty());
        EXPECT_EQ(host_->Journal().libraryRequests.back().modified, 0);
        EXPECT_EQ(FileBytes("Sammlung.qbm"), before);
        EXPECT_FALSE(manager_.WritingSections());
    }

    mirelo::gHostCalls.slots[kSlotUpdateLibPartSection] = hostWrite;
    ui_.ClearEvents();
    host_->Journal().Clear();
    host_->NotifyWholeLibrary();
    EXPECT_TRUE(ui_.Events().empty());
    EXPECT_EQ(host_->Journal().libraryRequests.back().modified, 1);
    const std::string header = Header("Sammlung.qbm");
    ExpectScripts("Sammlung.qbm", header + kEndText, header + "\n\ndim pt[1]\n\npt[1]= \"Stuhl\"",
                  kTemplateBlock + "\n" + header + "\n\n\n" + CallFor("Stuhl"));
    host_->Journal().Clear();
    host_->NotifyWholeLibrary();
    EXPECT_EQ(Writes(), 0u);
    EXPECT_EQ(host_->Journal().libraryRequests.back().modified, 0);
}

// On a full disk every write is refused. Sections that already held their new texts
// (the parameter script is the same at every rewrite, an empty script holds the empty
// text) are no change: the refresh reports the library unmodified.
TEST_F(CollMacroUpdate, FullDiskReportsNoChangeForSectionsThatAlreadyHeldTheirTexts)
{
    struct Case {
        const char* name;
        std::string fileName;
        MacroScripts macro;                // as the add-on or an author left it
        std::vector<std::string> members;  // written first, then one more; none: an empty macro
    };
    const Case cases[] = {
        {"a new member of a macro written before", "Sammlung.qbm", kAuthorsMacro, {"Stuhl.qbm", "Tisch.qbm"}},
        {"a macro without members whose master script an author edited", "Leer.qbm",
         {"", "", "! edited\n", Header("Leer.qbm") + kEndText}, {}},
    };
    std::vector<std::string> guids;
    for (const Case& c : cases)
        guids.push_back(WriteMacro(c.fileName, c.macro));
    LoadLibrary();
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        const int32_t entry = AddEntry(c.fileName, guids[k]);
        if (!c.members.empty()) {
            AddMember(entry, c.members.front());
            ASSERT_EQ(manager_.UpdateCollMacro(entry), CCollMacroManager::kWritten);
            for (size_t i = 1; i < c.members.size(); ++i)
                AddMember(entry, c.members[i]);
        }
        const std::vector<uint8_t> before = FileBytes(c.fileName);
        manager_.libraryModified = false;
        host_->Journal().Clear();

        kvhost::SetWriteFaultHook([](const std::string&) { return ENOSPC; });
        if (c.members.empty())
            EXPECT_FALSE(manager_.UpdateEmptyCollMacro(entry));
        else
            EXPECT_EQ(manager_.UpdateCollMacro(entry), CCollMacroManager::kCannotOverwrite);
        kvhost::SetWriteFaultHook(nullptr);
        EXPECT_EQ(Writes(), 0u);
        EXPECT_FALSE(host_->Journal().refusals.empty());
        EXPECT_FALSE(manager_.libraryModified) << "nothing was written, and the library counts as modified";
        EXPECT_EQ(FileBytes(c.fileName), before);
    }
}

// A marker block longer than the template's area, around a template that fits, is
// written back whole: the template still gives the calls after any number of rewrites.
TEST_F(CollMacroUpdate, LongMarkerBlockSurvivesEveryRewrite)
{
    // 1008 characters between the markers, 1030 in the block.
    const std::string block = "![MACRO_CALL\n!call \"Vorlage.qbm\" parameters A=A, B=B\n!" +
                              std::string(960, '-') + "\n!end\nMACRO_CALL]";
    const std::string guid = WriteMacro("Sammlung.qbm", {block.substr(1) + "\n", "", "", ""});
    LoadLibrary();
    const int32_t entry = AddEntry("Sammlung.qbm", guid, {"Stuhl.qbm"});
    auto call = [](const std::string& name) {
        return "if qb_ptype= \"" + name + "\" then\n\n\tcall \"" + name + ".qbm\" parameters A=A, B=B\n\t" +
               std::string(960, '-') + "\n\tend\n\nendif\n";
    };
    ASSERT_EQ(manager_.UpdateCollMacro(entry), CCollMacroManager::kWritten);
    AddMember(entry, "Tisch.qbm");
    ASSERT_EQ(manager_.UpdateCollMacro(entry), CCollMacroManager::kWritten);
    EXPECT_EQ(Script("Sammlung.qbm", kSect2DScript),
              block + "\n" + Header("Sammlung.qbm") + "\n\n\n" + call("Stuhl") + call("Tisch"));
}

// A template too long to use gives the default calls, but its block is the author's:
// a 3D script without markers does not take it away, with members or without.
TEST_F(CollMacroUpdate, BlockOfATemplateTooLongToUseIsWrittenBackWithTheDefaultCalls)
{
    const std::string block = "![MACRO_CALL\n!call \"Vorlage.qbm\" parameters A=A, B=B\n!" +
                              std::string(1100, '-') + "\n!end\nMACRO_CALL]";
    const std::string guid = WriteMacro("Sammlung.qbm", {block.substr(1) + "\n", "! 3D\n", "", ""});
    const std::string emptyGuid = WriteMacro("Leer.qbm", {block.substr(1) + "\n", "! 3D\n", "", ""});
    LoadLibrary();
    const int32_t entry = AddEntry("Sammlung.qbm", guid, {"Stuhl.qbm"});
    const int32_t emptyEntry = AddEntry("Leer.qbm", emptyGuid);

    ASSERT_EQ(manager_.UpdateCollMacro(entry), CCollMacroManager::kWritten);
    ASSERT_TRUE(manager_.UpdateEmptyCollMacro(emptyEntry));
    const std::string header = Header("Sammlung.qbm");
    const std::string defaultCall =
        "if qb_ptype= \"Stuhl\" then\n\tcall \"Stuhl.qbm\" parameters A=A, B=B, ZZYZX=ZZYZX\n\tend\nendif\n";
    EXPECT_EQ(Script("Sammlung.qbm", kSect2DScript), block + "\n" + header + "\n\n\n" + defaultCall);
    EXPECT_EQ(Script("Sammlung.qbm", kSect3DScript), block + "\n" + header + "\n\n\n" + defaultCall);
    EXPECT_EQ(Script("Leer.qbm", kSect2DScript), block + "\n" + Header("Leer.qbm"));
    EXPECT_EQ(Script("Leer.qbm", kSect3DScript), block + "\n" + Header("Leer.qbm"));

    // The next update reads the same block from the 2D script and writes nothing.
    host_->Journal().Clear();
    EXPECT_EQ(manager_.UpdateCollMacro(entry), CCollMacroManager::kUnchanged);
    EXPECT_TRUE(manager_.UpdateEmptyCollMacro(emptyEntry));
    EXPECT_EQ(Writes(), 0u);
}

void CollectDebug(const char* text, void* context)
{
    *static_cast<std::string*>(context) += text;
}

// A macro written with its author's call template says where the template was taken
// from (the first markers count, so a comment that names them is taken for the
// template), and a template that stays unreplaced for an odd number of double quotes
// says so too, as does a block that gives no template, and whatever of the author's
// text the rewrite replaces or drops unread: a second block, the text after a zero byte,
// a 3D script's own block where the 2D script gives the template, and a template whose
// lines a carriage return alone ends. A macro without markers, or left unchanged, says
// nothing.
TEST_F(CollMacroUpdate, TheTemplateAMacroIsWrittenWithIsNamedByScriptAndLine)
{
    const std::string taken = "\" is written with the call template from ";
    const std::string odd = "\": its call template holds an odd number of double quotes, so every component's "
                            "call repeats it unreplaced\n";
    const std::string second = "\": the second \"[MACRO_CALL\" on line ";
    const std::string notUsed = " script is not used: only the first block is kept, and the rewrite drops the text "
                                "after that block\n";
    const std::string loneCR = " script ends lines with a carriage return alone: only a line feed starts a line, so "
                               "only the \"!\" of its first line becomes live in the calls\n";
    const std::string other3D = "\": the marker block on line 2 of its 3D script is not the 2D script's: the rewrite "
                                "replaces it with the 2D script's block, which gives the call template\n";
    const auto zeroOn = [](const std::string& where) {
        return "\": its " + where + ": the text after it is not read, and the rewrite drops it\n";
    };
    struct Case {
        const char* what;
        MacroScripts scripts;
        std::vector<std::string> debug;  // each after the macro's name
    } cases[] = {
        {"in the 2D script", {"! 2D\n" + kTemplateBlock + "\n", "", "", ""}, {taken + "line 2 of its 2D script\n"}},
        {"in the 3D script", kAuthorsMacro, {taken + "line 2 of its 3D script\n"}},
        {"markers named in a comment above the block",
         {"! Die Vorlage steht zwischen [MACRO_CALL und MACRO_CALL]:\n" + kTemplateBlock + "\n", "", "", ""},
         {second + "2 of its 2D" + notUsed, taken + "line 1 of its 2D script\n"}},
        {"a second block", {kTemplateBlock + "\n! alt\n![MACRO_CALL\n!call \"Alt.qbm\"\n!MACRO_CALL]\n", "", "", ""},
         {second + "6 of its 2D" + notUsed, taken + "line 1 of its 2D script\n"}},
        {"a second block in the 3D script", {"", kAuthorsMacro.script3D + kTemplateBlock + "\n", "", ""},
         {second + "7 of its 3D" + notUsed, taken + "line 2 of its 3D script\n"}},
        {"a zero byte before the block", {"! 2D\n" + std::string(1, '\0') + kTemplateBlock + "\n", "", "", ""},
         {zeroOn("2D script ends early at a zero byte on line 2")}},
        {"a zero byte after the block", {kTemplateBlock + "\n" + std::string(1, '\0') + "! alt\n", "", "", ""},
         {zeroOn("2D script ends early at a zero byte on line 5"), taken + "line 1 of its 2D script\n"}},
        {"zero bytes that only end the script", {kTemplateBlock + "\n" + std::string(3, '\0'), "", "", ""},
         {taken + "line 1 of its 2D script\n"}},
        {"a 3D script with a template of its own",
         {kTemplateBlock + "\n", "! 3D\n![MACRO_CALL\n!call \"Vorlage.qbm\" parameters A=A\n!MACRO_CALL]\n", "", ""},
         {other3D, taken + "line 1 of its 2D script\n"}},
        {"the same block in both scripts", {kTemplateBlock + "\n", "! 3D\n" + kTemplateBlock + "\n", "", ""},
         {taken + "line 1 of its 2D script\n"}},
        {"lines ended by a carriage return alone",
         {"![MACRO_CALL\r!call \"Vorlage.qbm\" parameters A=A, B=B\r!end\r!MACRO_CALL]\r\n", "", "", ""},
         {taken + "line 1 of its 2D script\n", "\": the call template on line 1 of its 2D" + loneCR}},
        {"lines ended by a carriage return and a line feed",
         {"![MACRO_CALL\r\n!call \"Vorlage.qbm\" parameters A=A, B=B\r\n!end\r\n!MACRO_CALL]\r\n", "", "", ""},
         {taken + "line 1 of its 2D script\n"}},
        {"an odd quote", {"![MACRO_CALL\n!call \"Vorlage.qbm parameters A=A\n!MACRO_CALL]\n", "", "", ""},
         {taken + "line 1 of its 2D script\n", odd}},
        {"no template", {"! 2D\n", "", "", ""}, {}},
        {"no end marker", {"! 2D\n![MACRO_CALL\n!call \"Vorlage.qbm\"\n", "", "", ""},
         {"\": the \"[MACRO_CALL\" on line 2 of its 2D script has no \"MACRO_CALL]\" after it: no call template is "
          "read from it, and its lines from there on are kept as they are\n"}},
        {"too long in the 2D script, beside a template in the 3D script",
         {"![MACRO_CALL" + std::string(1100, '-') + "MACRO_CALL]\n", kAuthorsMacro.script3D, "", ""},
         {"\": the call template on line 1 of its 2D script is longer than 1022 characters and is not used; its "
          "block stays as it is, for you to shorten\n",
          taken + "line 2 of its 3D script\n"}},
    };
    std::vector<std::string> guids;
    for (size_t i = 0; i < std::size(cases); ++i)
        guids.push_back(WriteMacro("Sammlung-" + std::to_string(i) + ".qbm", cases[i].scripts));
    LoadLibrary();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const std::string name = "Sammlung-" + std::to_string(i) + ".qbm";
        const int32_t entry = AddEntry(name, guids[i], {"Stuhl.qbm"});
        std::string debug;
        DBSetSink(&CollectDebug, &debug);
        const int written = manager_.UpdateCollMacro(entry);
        const int unchanged = manager_.UpdateCollMacro(entry);
        DBSetSink(nullptr, nullptr);
        EXPECT_EQ(written, CCollMacroManager::kWritten);
        EXPECT_EQ(unchanged, CCollMacroManager::kUnchanged);
        std::string expected;
        for (const std::string& line : cases[i].debug)
            expected += "Mirelo: collection macro \"" + name + line;
        EXPECT_EQ(debug, expected);
    }
}

// A macro without members keeps only the first block of its 2D script in both scripts,
// and says what of the author's text goes with the rest.
TEST_F(CollMacroUpdate, MacroWithoutMembersNamesWhatItsRewriteDrops)
{
    const std::string guid =
        WriteMacro("Leer.qbm", {kTemplateBlock + "\n![MACRO_CALL\n!alt\n!MACRO_CALL]\n" + std::string(1, '\0') + "!\n",
                                "! 3D\n![MACRO_CALL\n!call \"Vorlage.qbm\"\n!MACRO_CALL]\n", "", ""});
    LoadLibrary();
    const int32_t entry = AddEntry("Leer.qbm", guid);
    std::string debug;
    DBSetSink(&CollectDebug, &debug);
    EXPECT_TRUE(manager_.UpdateEmptyCollMacro(entry));
    DBSetSink(nullptr, nullptr);
    EXPECT_EQ(Script("Leer.qbm", kSect3DScript), kTemplateBlock + "\n" + Header("Leer.qbm"));
    const std::string line = "Mirelo: collection macro \"Leer.qbm\": ";
    EXPECT_EQ(debug, line + "the second \"[MACRO_CALL\" on line 5 of its 2D script is not used: only the first block "
                            "is kept, and the rewrite drops the text after that block\n" +
                         line + "its 2D script ends early at a zero byte on line 8: the text after it is not read, "
                                "and the rewrite drops it\n" +
                         line + "the marker block on line 2 of its 3D script is not the 2D script's: the rewrite "
                                "replaces it with the 2D script's block, which gives the call template\n");
}

// A macro that two container subtypes share, left unwritten because memory is short
// for the list of both types' components, says so in the debug output, in the pass
// and in a save's update.
TEST_F(CollMacroUpdate, SharedMacroLeftUnwrittenForLackOfMemoryGetsItsDebugLine)
{
    const std::string guid = WriteMacro("Sammlung.qbm", kAuthorsMacro);
    LoadLibrary();
    AddEntry("Sammlung.qbm", guid, {"Stuhl.qbm"});
    const int32_t second = AddEntry("Sammlung.qbm", guid, {"Tisch.qbm"});

    std::string debug;
    DBSetSink(&CollectDebug, &debug);
    StdAllokator::FailAt(1, true);
    manager_.UpdateAllCollMacros();
    const int result = manager_.UpdateCollMacro(second);
    StdAllokator::FailAt(0);
    DBSetSink(nullptr, nullptr);

    EXPECT_EQ(result, CCollMacroManager::kFailed);
    EXPECT_EQ(Writes(), 0u);
    const std::string line = "Mirelo: collection macro \"Sammlung.qbm\" left unwritten: memory is short\n";
    EXPECT_EQ(debug, line + line);
}

// Whichever allocation fails, the update neither crashes nor leaves blocks behind, and
// an update that reports a failure leaves the macro for the next update to mend.
TEST_F(CollMacroUpdate, ShortMemoryAtAnyAllocation)
{
    const std::string guid = WriteMacro("Sammlung.qbm", kAuthorsMacro);
    LoadLibrary();
    const int32_t entry = AddEntry("Sammlung.qbm", guid, {"Stuhl.qbm", "Teil.qbm"});
    LibPartMainData& renamed = manager_.collMacros[uint32_t(entry)].members[1];
    for (int64_t failAt = 1;; ++failAt) {
        renamed.Set(renamed.libIndex, ("Teil " + std::to_string(failAt) + ".qbm").c_str());  // always something to write
        host_->Journal().Clear();
        KVMemFailAt(failAt);
        const int result = manager_.UpdateCollMacro(entry);
        const bool failed = KVMemInjectedFailureHit();
        KVMemNoFailures();
        if (!failed) {
            EXPECT_EQ(result, CCollMacroManager::kWritten);
            EXPECT_GT(failAt, 10) << "the update makes more allocations than that";
            break;
        }
        EXPECT_NE(result, CCollMacroManager::kCannotOverwrite) << failAt;
        if (result == CCollMacroManager::kFailed) {
            // Either fewer than four sections were written, and the 2D script, written
            // last, still tells the next update that the macro is stale; or all four
            // were, and only reading them back failed.
            const bool allWritten = Writes() == 4;
            EXPECT_EQ(manager_.UpdateCollMacro(entry),
                      allWritten ? CCollMacroManager::kUnchanged : CCollMacroManager::kWritten) << failAt;
            EXPECT_EQ(manager_.UpdateCollMacro(entry), CCollMacroManager::kUnchanged) << failAt;
        }
    }
}

} // namespace
} // namespace scripts_test
