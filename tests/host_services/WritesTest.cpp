// The services that write library parts: the create transaction, section updates,
// 'SAVE', and the notifications they send before they return.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "HostCalls.h"
#include "TemplatePart.h"
#include "TestLibrary.h"
#include "korvan/sdk/FourCC.h"
#include "kvhost/system/FileSystem.h"
#include "kvhost/system/TestHooks.h"
#include "kvplatform/IO.h"
#include "kvplatform/Memory.h"
#include "FileSystemAbilities.h"

namespace {

using namespace kvtest;
using kvhost::Host;
using kvsdk::FourCC;
namespace fs = std::filesystem;

// Copies exactly text.size() bytes and appends no terminator, so zero bytes inside the text
// survive and a closing zero has to be part of the argument. The caller owns the handle and frees
// it with BMKillHandle once the section has been added.
QBHandle TextHandle(const std::string& text)
{
    QBHandle handle = BMAllocateHandle(BMSize(text.size()), 0);
    std::memcpy(*handle, text.data(), text.size());
    return handle;
}

std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    std::string error;
    // EXPECT and not ASSERT, since ASSERT can be used only in functions returning void. A failed
    // read therefore marks the test as failed but still returns to the caller.
    EXPECT_TRUE(kvhost::ReadWholeFile(path, &bytes, &error)) << error;
    return bytes;
}

// Each test writes through the service slots while OnNotification records what the host sends.
// Recreate and the tests wrap calls in During, so an entry in seen tells whether it arrived before
// the service returned. The library folder is declared before the host and so outlives it.
class WritesTest : public testing::Test {
protected:
    void SetUp() override
    {
        library.Add(PartSpec("Regal.qbm").Length("A", 1).Script(kvsdk::kSect2DScript, "alt\n"));
        host.LoadLibraryFolders({library.Folder()});
        regal = host.Library().FindByFileName("Regal.qbm");
        // Set before the handler is registered, because the handler dereferences it. Registering
        // after the load keeps anything the load might send out of seen.
        current = this;
        host.SetNotificationHandler(&WritesTest::OnNotification);
    }
    // The fixture's members are destroyed after TearDown, so the static pointer must not go on
    // naming this object.
    void TearDown() override { current = nullptr; }

    static int32_t OnNotification(int32_t code, int32_t param)
    {
        EXPECT_EQ(code, kvsdk::kLibraryNotification);
        // Reads the script back through the services while the write may still be running, which
        // shows what an add-on would see at that moment. A param of 0 stands for the whole
        // library, so there is no single part to read and the text stays empty.
        current->seen.push_back({param, current->insideCall,
                                 param ? current->calls.SectionText(param, kvsdk::kSect2DScript) : ""});
        return 0;
    }

    // Runs a service call and marks the notifications that arrive while it runs.
    int32_t During(const std::function<int32_t()>& call)
    {
        insideCall = true;
        int32_t result = call();
        insideCall = false;
        return result;
    }

    // The create transaction for a part at `location`, its 2D script set to `script`.
    int32_t Recreate(kvsdk::LibPartRecord rec, const std::string& script)
    {
        // The record is a copy, but its location pointer is shared with the caller's record. It is
        // dropped below, so a caller must hand over a location of its own and not use or drop it
        // afterwards. Create and AddLibPartSection are expected to succeed even in tests of a
        // refused write: the refusal has to come from FinishLibPart.
        EXPECT_EQ(calls.Call<kvsdk::CreateLibPartFn>(kvsdk::kSlotCreateLibPart, &rec), 0);
        DropLocation(&rec);
        kvsdk::SectionHeader header{};
        header.sectType = kvsdk::kSect2DScript;
        QBHandle text = TextHandle(script);
        EXPECT_EQ(calls.Call<kvsdk::AddLibPartSectionFn>(kvsdk::kSlotAddLibPartSection, &header, text), 0);
        BMKillHandle(&text);
        // Only the finish is marked as inside a call. A notification sent earlier, while the part
        // is still being put together, would be recorded with insideCall false.
        return During([&] { return calls.Call<kvsdk::FinishLibPartFn>(kvsdk::kSlotFinishLibPart, &rec); });
    }

    // A new part written at `path` through the create transaction.
    int32_t CreateAt(const std::string& path, const std::string& script)
    {
        kvsdk::LibPartRecord rec{};
        // Recreate drops this location, so nothing is left to release here.
        rec.location = new IO::Location(IO::Location::FromPath(path));
        return Recreate(rec, script);
    }

    // The message of the last refused write, or "" when none was refused.
    std::string LastRefusal() const
    {
        // The check for an empty list comes first because back() on an empty vector is undefined.
        return host.Journal().refusals.empty() ? "" : host.Journal().refusals.back().message;
    }

    struct Seen {
        int32_t param;
        bool insideCall;
        std::string script2D;  // the part's 2D script as the handler could read it
    };

    // The host takes a plain function without a context argument, so the handler reaches the
    // running test through this pointer.
    static WritesTest* current;
    TestLibrary library;
    Host host;
    HostCalls calls{host};
    int32_t regal = 0;
    bool insideCall = false;
    std::vector<Seen> seen;
};

WritesTest* WritesTest::current = nullptr;

TEST_F(WritesTest, TheCreateTransactionKeepsTheOldPartReadableUntilItIsFinished)
{
    kvsdk::LibPartRecord rec = RecordWithFileName("Regal.qbm");
    ASSERT_EQ(calls.Search(&rec), 0);
    const std::string unID = rec.unID;
    PartSpec container = PartSpec("Regal-Container.qbm").Parent(TemplateUnID());
    library.Add(container);
    host.ReloadLibrary();
    // The record still carries the identity and location that the search filled in; only the
    // parent changes. Finishing must therefore keep the identity and move the part below the
    // container.
    std::strcpy(rec.parentUnID, container.UnIDText().c_str());
    const int32_t count = calls.Count();
    // Forgets whatever the reload sent, so that the later check for an empty list covers the open
    // transaction alone.
    seen.clear();

    ASSERT_EQ(calls.Request(kvsdk::kSlotApplicationRequest, kvsdk::kOpOverwriteLibPart, 1, 0), 0);
    ASSERT_EQ(calls.Call<kvsdk::CreateLibPartFn>(kvsdk::kSlotCreateLibPart, &rec), 0);
    DropLocation(&rec);
    kvsdk::SectionHeader header{};
    header.sectType = kvsdk::kSect2DScript;
    // The zeros are appended as characters because a string built from a literal would stop at the
    // first one. The section is 6 bytes long: four of text and two zeros.
    QBHandle text = TextHandle(std::string("neu\n") + '\0' + '\0');
    ASSERT_EQ(calls.Call<kvsdk::AddLibPartSectionFn>(kvsdk::kSlotAddLibPartSection, &header, text), 0);
    BMKillHandle(&text);

    // With the section handed over but the transaction unfinished, readers still get the old
    // script and the old, empty parent, and nothing has been notified.
    EXPECT_EQ(calls.SectionText(regal, kvsdk::kSect2DScript), "alt\n");
    kvsdk::LibPartRecord old = RecordWithFileName("Regal.qbm");
    ASSERT_EQ(calls.Search(&old), 0);
    EXPECT_STREQ(old.parentUnID, "");
    DropLocation(&old);
    EXPECT_TRUE(seen.empty());

    ASSERT_EQ(calls.Call<kvsdk::FinishLibPartFn>(kvsdk::kSlotFinishLibPart, &rec), 0);
    DropLocation(&rec);

    // Written at the old place, under its index, with the record's identity and parent;
    // the script byte for byte, its zero bytes included.
    EXPECT_EQ(calls.Count(), count);
    EXPECT_EQ(calls.SectionText(regal, kvsdk::kSect2DScript), std::string("neu\n") + '\0' + '\0');
    kvsdk::LibPartRecord now{};
    now.index = regal;
    ASSERT_EQ(calls.GetLibPart(&now), 0);
    EXPECT_STREQ(now.unID, unID.c_str());
    EXPECT_STREQ(now.parentUnID, container.UnIDText().c_str());
    DropLocation(&now);
    // Decoded from the file itself, so the check doesn't depend on what the host holds in memory.
    kvhost::LibPartFile onDisk;
    std::string error;
    ASSERT_TRUE(kvhost::DecodeLibPartFile(FileBytes(library.PathOf("Regal.qbm")), "Regal.qbm", &onDisk, &error));
    // The record names just the direct parent. The chain in the file goes on to the template,
    // nearest ancestor first, so the host has to take the rest from the container.
    EXPECT_EQ(onDisk.Ancestors(), (std::vector<kvhost::UnID>{container.Id(), TemplateUnID()}));
    EXPECT_EQ(host.Journal().overwriteAnnouncements, 1);
}

TEST_F(WritesTest, APartCreatedAtANewLocationIsAppendedAndSectionsNeedAnOpenTransaction)
{
    kvsdk::SectionHeader header{};
    header.sectType = kvsdk::kSect2DScript;
    QBHandle text = TextHandle("x");
    // No create call has come before, so both the section and the finish must return the error for
    // a missing transaction.
    EXPECT_EQ(calls.Call<kvsdk::AddLibPartSectionFn>(kvsdk::kSlotAddLibPartSection, &header, text),
              kvsdk::kErrNoTransaction);
    BMKillHandle(&text);
    kvsdk::LibPartRecord none{};
    EXPECT_EQ(calls.Call<kvsdk::FinishLibPartFn>(kvsdk::kSlotFinishLibPart, &none), kvsdk::kErrNoTransaction);

    const int32_t count = calls.Count();
    kvsdk::LibPartRecord rec{};
    // The test doesn't make the folder Neu; the write has to. The location passes to Recreate,
    // which drops it, so this record must not be dropped again here.
    rec.location = new IO::Location(IO::Location::FromPath(library.PathOf("Neu/Brett.qbm")));
    ASSERT_EQ(Recreate(rec, "brett\n"), 0);
    EXPECT_EQ(calls.Count(), count + 1);
    // New parts go to the end and leave existing indices alone: with 1 part loaded, the new one
    // gets index 2.
    EXPECT_EQ(host.Library().FindByFileName("Brett.qbm"), count + 1);
    EXPECT_EQ(calls.SectionText(count + 1, kvsdk::kSect2DScript), "brett\n");
}

TEST_F(WritesTest, EveryWriteSendsItsSinglePartNotificationBeforeItReturns)
{
    kvsdk::LibPartRecord rec = RecordWithFileName("Regal.qbm");
    ASSERT_EQ(calls.Search(&rec), 0);
    host.GetPlan().Add({"Wand", "Wand Nord", 0, 0, 0, 4, 0.3, 2.6, true});
    kvsdk::SaveRequest request{};
    request.type = 17;
    IO::Location target = IO::Location::FromPath(library.PathOf("Auswahl.qbm"));
    // The request holds a pointer to target, and the lambdas below pass the request and options as
    // integers. All three are locals of the test, so they outlive each call.
    request.location = &target;
    kvsdk::SaveOptions options{};

    struct Write {
        const char* service;
        std::function<int32_t()> call;
        // A function and not a number, because Auswahl.qbm has no index until 'SAVE' has written
        // it. It is evaluated after the call.
        std::function<int32_t()> index;
    } writes[] = {
        {"FinishLibPart",
         [&] {
             kvsdk::LibPartRecord copy = rec;
             // Recreate drops the location it is given. A fresh one keeps rec.location valid for
             // the final DropLocation.
             copy.location = new IO::Location(*rec.location);
             return Recreate(copy, "neu\n");
         },
         [&] { return regal; }},
        {"UpdateLibPartSection", [&] { return During([&] { return calls.UpdateSection(regal, kvsdk::kSect2DScript, "neuer\n"); }); },
         [&] { return regal; }},
        {"'SAVE'",
         [&] {
             return During([&] {
                 return calls.Request(kvsdk::kSlotFileRequest, kvsdk::kOpSaveFile, intptr_t(&request), intptr_t(&options));
             });
         },
         [&] { return host.Library().FindByFileName("Auswahl.qbm"); }},
    };
    for (const Write& write : writes) {
        seen.clear();
        ASSERT_EQ(write.call(), 0) << write.service;
        // Exactly one notification for each service, so a write that reports itself twice fails
        // just like one that stays silent.
        ASSERT_EQ(seen.size(), 1u) << write.service;
        EXPECT_EQ(seen[0].param, write.index()) << write.service;
        EXPECT_TRUE(seen[0].insideCall) << write.service;
        // The handler already reads the part as written.
        EXPECT_EQ(seen[0].script2D, calls.SectionText(write.index(), kvsdk::kSect2DScript)) << write.service;
        // The comparison above would also hold if both reads returned the old script; this rules
        // that out.
        EXPECT_NE(seen[0].script2D, "alt\n") << write.service;
    }
    DropLocation(&rec);
}

// A part file rebuilt or copied over since the host read it: a write there would go
// from the old part, and a section update would merge into a file nobody has seen.
TEST_F(WritesTest, AWriteOverAFileThatChangedSinceItWasReadIsRefusedAndThePartReadAgain)
{
    const std::string path = library.PathOf("Regal.qbm");
    kvsdk::LibPartRecord rec = RecordWithFileName("Regal.qbm");
    ASSERT_EQ(calls.Search(&rec), 0);
    host.GetPlan().Add({"Wand", "Wand Nord", 0, 0, 0, 4, 0.3, 2.6, true});
    kvsdk::SaveRequest request{};
    request.type = 17;
    IO::Location target = IO::Location::FromPath(path);
    request.location = &target;
    kvsdk::SaveOptions options{};
    struct Write {
        const char* service;
        std::function<int32_t()> call;
    } writes[] = {
        {"FinishLibPart",
         [&] {
             kvsdk::LibPartRecord copy = rec;
             // The lambda runs twice in its round, first refused and then accepted, and Recreate
             // drops the location both times, so each run needs a new one.
             copy.location = new IO::Location(*rec.location);
             return Recreate(copy, "neu\n");
         }},
        {"UpdateLibPartSection", [&] { return calls.UpdateSection(regal, kvsdk::kSect2DScript, "neuer\n"); }},
        {"'SAVE'",
         [&] { return calls.Request(kvsdk::kSlotFileRequest, kvsdk::kOpSaveFile, intptr_t(&request), intptr_t(&options)); }},
    };
    int round = 0;
    // Each round changes the file behind the host's back, expects the write to be refused, and
    // then repeats the same write, which must succeed because the refusal made the host read the
    // part again.
    for (const Write& write : writes) {
        // The text differs in each round ("fremd 1", "fremd 2", "fremd 3"), so a script left over
        // from an earlier round can't pass for the current one.
        const std::string theirs = "fremd " + std::to_string(++round) + "\n";
        // Rewrites the file without ReloadLibrary, which leaves the host with the content it read
        // before.
        library.Add(PartSpec("Regal.qbm").Length("A", 1).Script(kvsdk::kSect2DScript, theirs));
        const std::vector<uint8_t> onDisk = FileBytes(path);
        seen.clear();

        EXPECT_NE(write.call(), 0) << write.service;
        EXPECT_EQ(FileBytes(path), onDisk) << write.service;
        // rfind with position 0 tries the start of the string alone, so a result of 0 means that
        // the message begins with this text.
        EXPECT_EQ(LastRefusal().rfind(path + ": changed on disk since this session read it", 0), 0u) << LastRefusal();
        // No add-on work is under way here: the part is read again at once, and told.
        EXPECT_EQ(calls.SectionText(regal, kvsdk::kSect2DScript), theirs) << write.service;
        ASSERT_FALSE(seen.empty()) << write.service;
        EXPECT_EQ(seen.back().param, regal) << write.service;
        // The next write goes from what the file holds now.
        EXPECT_EQ(write.call(), 0) << write.service << ": " << LastRefusal();
    }
    DropLocation(&rec);
}

TEST_F(WritesTest, TheTestSwitchSendsAWholeLibraryNotificationFromInsideAWrite)
{
    host.SetWholeLibraryNotificationInWrites(true);
    ASSERT_EQ(During([&] { return calls.UpdateSection(regal, kvsdk::kSect2DScript, "neu\n"); }), 0);
    // With the switch on, one update sends two notifications: first the part's own index, then 0
    // for the whole library, both before the call returns. An add-on must therefore cope with the
    // whole library being reported in the middle of its own write.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].param, regal);
    EXPECT_EQ(seen[1].param, 0);
    EXPECT_TRUE(seen[1].insideCall);
    EXPECT_EQ(host.Journal().notifications.back().slot, kvsdk::kSlotUpdateLibPartSection);
}

TEST_F(WritesTest, UpdateLibPartSectionRefusesAWriteProtectedFileAndLeavesItByteForByte)
{
    const std::string path = library.PathOf("Regal.qbm");
    // Takes the write bit from owner, group and others. The refused update must leave both the
    // file and the script the host hands out as they were, and send no notification.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    const std::vector<uint8_t> before = FileBytes(path);

    EXPECT_NE(calls.UpdateSection(regal, kvsdk::kSect2DScript, "neu\n"), 0);

    EXPECT_EQ(FileBytes(path), before);
    EXPECT_EQ(calls.SectionText(regal, kvsdk::kSect2DScript), "alt\n");
    EXPECT_TRUE(seen.empty());
    chmod(path.c_str(), 0644);
}

TEST_F(WritesTest, UpdateLibPartSectionKeepsEveryOtherSectionByteForByte)
{
    // Kept as the reference after encoding: the file read back is compared with it section by
    // section.
    kvhost::LibPartFile file = PartSpec("Makro.qbm").Parent(TemplateUnID()).Text("coll_name", "x").Build();
    kvhost::PartSection foreign;
    foreign.code = FourCC("XTRA");
    foreign.version = 7;
    foreign.tailWord = 0x01020304;
    // Zero bytes inside and at the end, so handling this section as text would cut it short and
    // show up in the comparison.
    foreign.content = {0, 1, 2, 0xFF, 0};
    file.Put(foreign);
    const std::string path = library.AddBytes("Makro.qbm", kvhost::EncodeLibPartFile(file));
    host.ReloadLibrary();
    const int32_t index = host.Library().FindByFileName("Makro.qbm");

    ASSERT_EQ(calls.UpdateSection(index, kvsdk::kSect3DScript, "call \"x\"\n"), 0);
    ASSERT_EQ(calls.UpdateSection(index, kvsdk::kSect2DScript, ""), 0);  // a lone zero byte

    kvhost::LibPartFile after;
    std::string error;
    ASSERT_TRUE(kvhost::DecodeLibPartFile(FileBytes(path), path, &after, &error)) << error;
    // Must hold before the loop, which uses one index for both lists. Matching by position also
    // checks that an update replaces a section in place and doesn't move it to the end.
    ASSERT_EQ(after.sections.size(), file.sections.size());
    for (size_t i = 0; i < file.sections.size(); ++i) {
        const kvhost::PartSection& was = file.sections[i];
        const kvhost::PartSection& is = after.sections[i];
        EXPECT_EQ(is.code, was.code);
        // An updated script is stored with one closing zero byte: the 9 characters of the 3D
        // script become 10 bytes, and the empty 2D script becomes 1. Other sections must keep
        // content, version and tail word.
        if (was.code == kvsdk::kSect3DScript)
            EXPECT_EQ(std::string(is.content.begin(), is.content.end()), std::string("call \"x\"\n") + '\0');
        else if (was.code == kvsdk::kSect2DScript)
            EXPECT_EQ(std::string(is.content.begin(), is.content.end()), std::string(1, '\0'));
        else
            EXPECT_TRUE(is.content == was.content && is.version == was.version && is.tailWord == was.tailWord);
    }
    EXPECT_EQ(after.unID, file.unID);
}

TEST_F(WritesTest, AWriteLandsWhereTheFolderScanFindsItAndNeverOutsideTheLibraryFolders)
{
    TestLibrary elsewhere;  // not a library folder
    if (!kvtest::CanMakeLinks(library.Folder()))
        GTEST_SKIP() << "this file system makes no links";
    fs::create_directory(library.PathOf("Echt"));
    fs::create_directory_symlink(library.PathOf("Echt"), library.PathOf("Verweis"));

    // Through a link to a folder inside the library: written in the real folder, and
    // known under the path the next scan finds it at.
    ASSERT_EQ(CreateAt(library.PathOf("Verweis/Brett.qbm"), "brett\n"), 0) << LastRefusal();
    const int32_t brett = host.Library().FindByFileName("Brett.qbm");
    // The part was asked for under Verweis but is recorded under Echt. Had the link's path been
    // kept, the rescan below could take the file for a different part, and the index would not be
    // sure to stay the same.
    EXPECT_EQ(host.Library().Get(brett)->path, library.PathOf("Echt/Brett.qbm"));
    host.ReloadLibrary();
    EXPECT_EQ(host.Library().FindByFileName("Brett.qbm"), brett);
    EXPECT_EQ(calls.SectionText(brett, kvsdk::kSect2DScript), "brett\n");

    // Made after the load, which would have missed its folder and refused every write.
    fs::create_directory_symlink(elsewhere.Folder(), library.PathOf("Nach-aussen"));
    // In the last case Echt/.. leads back to the library, the second .. to its parent folder, and
    // the name then down into the other folder. The path begins like one inside the library, so
    // comparing its start alone would not be enough.
    struct Case {
        const char* what;
        std::string path;
    } outside[] = {
        {"through a link to a folder outside", library.PathOf("Nach-aussen/Brett.qbm")},
        {"a path outside", elsewhere.PathOf("Brett.qbm")},
        {"a path leaving the library",
         library.PathOf("Echt/../../" + fs::path(elsewhere.Folder()).filename().string() + "/Brett.qbm")},
    };
    for (const Case& c : outside) {
        SCOPED_TRACE(c.what);
        const int32_t count = calls.Count();
        EXPECT_NE(CreateAt(c.path, "fremd\n"), 0);
        EXPECT_EQ(calls.Count(), count);
        // For all three cases this is the file that must not appear, since each path aims at
        // Brett.qbm in the other folder.
        EXPECT_FALSE(fs::exists(elsewhere.PathOf("Brett.qbm")));
        EXPECT_NE(LastRefusal().find(": lies outside the library folders"), std::string::npos) << LastRefusal();
    }
}

// A link to a part of the library is that part: a write to the link's name goes to the
// real file, which keeps its index and its name, and the link stays a link. A link
// whose target lies outside the library is the only name of that file: it loads under
// it, and writes are refused.
TEST_F(WritesTest, APartThatIsALinkIsWrittenThroughToItsTargetInsideTheLibraryOnly)
{
    TestLibrary elsewhere;
    if (!kvtest::CanMakeLinks(library.Folder()))
        GTEST_SKIP() << "this file system makes no links";
    const std::string inside = library.Add(PartSpec("Ziele/Ziel.qbm").Script(kvsdk::kSect2DScript, "alt\n"));
    const std::string outside = elsewhere.Add(PartSpec("Fremd.qbm").Script(kvsdk::kSect2DScript, "alt\n"));
    // Two links with different outcomes: Verweis.qbm points to a part that the scan finds under
    // its own name anyway, while Fremd.qbm is the one way to reach a file outside.
    fs::create_symlink(inside, library.PathOf("Verweis.qbm"));
    fs::create_symlink(outside, library.PathOf("Fremd.qbm"));
    host.ReloadLibrary();
    const int32_t target = host.Library().FindByFileName("Ziel.qbm");
    const int32_t foreign = host.Library().FindByFileName("Fremd.qbm");
    ASSERT_NE(target, 0);
    ASSERT_NE(foreign, 0);
    EXPECT_EQ(host.Library().FindByFileName("Verweis.qbm"), 0) << "the link is no part of its own";
    const int32_t count = host.Library().Count();

    ASSERT_EQ(CreateAt(library.PathOf("Verweis.qbm"), "neu\n"), 0) << LastRefusal();
    // is_symlink looks at the entry itself and doesn't follow it. Replacing the entry under the
    // link's name would leave a regular file here and the target unchanged.
    EXPECT_TRUE(fs::is_symlink(library.PathOf("Verweis.qbm")));
    EXPECT_EQ(host.Library().Count(), count);
    EXPECT_EQ(host.Library().FindByFileName("Ziel.qbm"), target);
    // The journal names the target's index although the record gave the link's path.
    EXPECT_EQ(host.Journal().writes.back().index, target);
    EXPECT_EQ(calls.SectionText(target, kvsdk::kSect2DScript), "neu\n");
    kvhost::LibPartFile written;
    std::string error;
    ASSERT_TRUE(kvhost::DecodeLibPartFile(FileBytes(inside), inside, &written, &error)) << error;
    ASSERT_NE(written.Find(kvsdk::kSect2DScript), nullptr);
    const std::vector<uint8_t>& content = written.Find(kvsdk::kSect2DScript)->content;
    // A script from the create transaction is stored as handed over, with no zero byte added,
    // unlike one written through UpdateSection.
    EXPECT_EQ(std::string(content.begin(), content.end()), "neu\n");
    host.ReloadLibrary();
    EXPECT_EQ(host.Library().Count(), count);
    EXPECT_EQ(host.Library().FindByFileName("Ziel.qbm"), target);

    // Read from the target and not through the link, so it shows whether the refused update
    // reached the file outside.
    const std::vector<uint8_t> before = FileBytes(outside);
    EXPECT_NE(calls.UpdateSection(foreign, kvsdk::kSect2DScript, "neu\n"), 0);
    EXPECT_TRUE(fs::is_symlink(library.PathOf("Fremd.qbm")));
    EXPECT_EQ(FileBytes(outside), before);
    EXPECT_NE(LastRefusal().find("outside the library folders"), std::string::npos) << LastRefusal();
}

TEST_F(WritesTest, ARefusedWriteIsNotedWithTheFileAndTheSystemsReasonAndLeavesNothingBehind)
{
    const std::string regalPath = library.PathOf("Regal.qbm");
    const std::vector<uint8_t> before = FileBytes(regalPath);
    host.GetPlan().Add({"Wand", "Wand Nord", 0, 0, 0, 4, 0.3, 2.6, true});
    IO::Location target = IO::Location::FromPath(library.PathOf("Neu/Auswahl.qbm"));
    kvsdk::SaveRequest request{};
    request.location = &target;
    kvsdk::SaveOptions options{};
    // Used twice: refused while the fault hook is set, and accepted at the end. The request,
    // options and target are locals that live until then.
    const auto save = [&] {
        return calls.Request(kvsdk::kSlotFileRequest, kvsdk::kOpSaveFile, intptr_t(&request), intptr_t(&options));
    };

    // A full disk: the data write stops halfway.
    kvhost::SetWriteFaultHook([](const std::string&) { return ENOSPC; });
    EXPECT_NE(save(), 0);
    ASSERT_EQ(LastRefusal(), library.PathOf("Neu/Auswahl.qbm") + ": cannot write (No space left on device)");
    EXPECT_EQ(host.Journal().refusals.back().slot, kvsdk::kSlotFileRequest);
    EXPECT_FALSE(fs::exists(library.PathOf("Neu"))) << "the folder made for the part is taken back";
    EXPECT_NE(calls.UpdateSection(regal, kvsdk::kSect2DScript, "neu\n"), 0);
    EXPECT_EQ(LastRefusal(), regalPath + ": cannot write (No space left on device)");
    // The hook is set through a free function and not on this host, so it has to be cleared before
    // the save at the end can reach the disk.
    kvhost::SetWriteFaultHook(nullptr);
    EXPECT_EQ(FileBytes(regalPath), before);
    // Exactly one entry is left, Regal.qbm itself: neither a partial file nor the folder Neu
    // remains after the two refused writes.
    EXPECT_EQ(std::distance(fs::directory_iterator(library.Folder()), fs::directory_iterator()), 1)
        << "no temporary file is left";
    EXPECT_TRUE(seen.empty());

    ASSERT_EQ(chmod(regalPath.c_str(), 0444), 0);
    EXPECT_NE(calls.UpdateSection(regal, kvsdk::kSect2DScript, "neu\n"), 0);
    EXPECT_EQ(LastRefusal(), regalPath + ": write-protected");
    ASSERT_EQ(chmod(regalPath.c_str(), 0644), 0);

    EXPECT_EQ(save(), 0) << LastRefusal();
    // One refusal for the save and one for the update on the full disk, one for the update of the
    // protected file. The save that went through adds none.
    EXPECT_EQ(host.Journal().refusals.size(), 3u);
}

TEST_F(WritesTest, AFolderThatTakesNoNewFileTakesNoPartNewOrOld)
{
    // Also for root, who may write in it: its author means it.
    if (!kvtest::CanCloseFolders(library.Folder()))
        GTEST_SKIP() << "this system cannot close a folder to new files (no write bit, no access lists)";
    fs::create_directory(library.PathOf("Fest"));
    const std::string inside = library.Add(PartSpec("Fest/Alt.qbm").Script(kvsdk::kSect2DScript, "alt\n"));
    host.ReloadLibrary();
    const int32_t old = host.Library().FindByFileName("Alt.qbm");
    // Done after the reload, so Alt.qbm is already known. The mode changes on the folder alone,
    // and yet it must also stop updates of the file inside.
    ASSERT_EQ(chmod(library.PathOf("Fest").c_str(), 0555), 0);
    const int32_t count = calls.Count();

    EXPECT_NE(CreateAt(library.PathOf("Fest/Neu.qbm"), "neu\n"), 0);
    EXPECT_EQ(LastRefusal(), library.PathOf("Fest/Neu.qbm") + ": write-protected");
    // The folder Unter doesn't exist, and making it would itself need a new entry in the closed
    // folder.
    EXPECT_NE(CreateAt(library.PathOf("Fest/Unter/Neu.qbm"), "neu\n"), 0);
    EXPECT_NE(calls.UpdateSection(old, kvsdk::kSect2DScript, "neu\n"), 0);
    EXPECT_EQ(LastRefusal(), inside + ": write-protected");
    // Opened again so that the folder can be cleared away later. The checks since the folder was
    // closed are EXPECTs, which don't leave the test when they fail, so this line is still
    // reached.
    ASSERT_EQ(chmod(library.PathOf("Fest").c_str(), 0755), 0);

    EXPECT_EQ(calls.Count(), count);
    // The one entry is Alt.qbm; neither Neu.qbm nor the folder Unter was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(library.PathOf("Fest")), fs::directory_iterator()), 1);
    EXPECT_EQ(calls.SectionText(old, kvsdk::kSect2DScript), "alt\n");
}

} // namespace
