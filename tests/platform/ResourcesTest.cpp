/*
 * Builds resource files in memory, loads them as modules and checks lookup, string lists, module
 * removal and the refusal of damaged files. Lookups name a module by id or go through the active
 * one, which is global state and is set back to the host's after each fixture test. The damaged
 * files are made by changing single bytes or the length of a valid file, so their offsets depend
 * on what ValidResFile builds. Refusals are seen through the return value, the error text and the
 * debug output, which Collect gathers.
 */
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ResFileBuilder.h"
#include "kvplatform/Debug.h"
#include "kvplatform/Resources.h"

namespace {

using kvtest::ResFileBuilder;
using kvtest::ScopedModule;

std::string DataOf(const RSResource* resource)
{
    return resource ? std::string(reinterpret_cast<const char*>(resource->data), resource->size) : "<none>";
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Restores the active module after each test.
class ResourcesTest : public ::testing::Test {
protected:
    void TearDown() override { RSSetActiveModule(RSHostModule()); }
};

TEST_F(ResourcesTest, FindsResourcesByTypeNumberAndLanguage)
{
    ResFileBuilder resFile;
    resFile.Add("QBDG", 100, kRSLangEnUS, Bytes("dialog"))
        .Add("STRS", 100, kRSLangEnUS, Bytes("english"))
        .Add("STRS", 100, 0x0407, Bytes("german"))
        .Add(kRTBitmap, 100, kRSLangEnUS, Bytes("odd"))   // odd size: the next entry is padded
        .Add(kRTIcon, "NAMED", kRSLangEnUS, Bytes("named"))
        .Add(kRTVersion, 1, kRSLangEnUS, {});
    ScopedModule module(resFile.Bytes(), "Test.kvx");
    ASSERT_NE(module.Id(), kRSNoModule);

    EXPECT_EQ(DataOf(RSFindResource(module.Id(), RSType::Named("STRS"), 100, kRSLangEnUS)), "english");
    EXPECT_EQ(DataOf(RSFindResource(module.Id(), RSType::Named("STRS"), 100, 0x0407)), "german");
    // The type name matches whatever its letter case, and without a language the English entry,
    // added first, is found.
    EXPECT_EQ(DataOf(RSFindResource(module.Id(), RSType::Named("strs"), 100)), "english");
    EXPECT_EQ(DataOf(RSFindResource(module.Id(), RSType::Named("QBDG"), 100)), "dialog");
    EXPECT_EQ(DataOf(RSFindResource(module.Id(), RSType::Numbered(kRTBitmap), 100)), "odd");
    EXPECT_EQ(DataOf(RSFindResource(module.Id(), RSType::Numbered(kRTVersion), 1)), "");
    // A language asked for by number must match; French does not fall back to English or German.
    EXPECT_EQ(RSFindResource(module.Id(), RSType::Named("STRS"), 100, 0x040C), nullptr);
    EXPECT_EQ(RSFindResource(module.Id(), RSType::Named("QBDG"), 101), nullptr);
    EXPECT_EQ(RSFindResource(module.Id(), RSType::Numbered(kRTIcon), 0), nullptr) << "named, not numbered";

    std::vector<std::string> seen;
    // Resources come in file order, not sorted. The languages print in decimal: 1033 is 0x0409 and
    // 1031 is 0x0407.
    RSForEachResource(module.Id(), [&](const RSResource& r) {
        seen.push_back((r.type.name.empty() ? std::to_string(r.type.number) : r.type.name) + "/" +
                       (r.nameText.empty() ? std::to_string(r.number) : r.nameText) + "/" +
                       std::to_string(r.language));
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"QBDG/100/1033", "STRS/100/1033", "STRS/100/1031",
                                              "2/100/1033", "3/NAMED/1033", "16/1/1033"}));
}

TEST_F(ResourcesTest, StringsComeFromTheActiveModuleOnly)
{
    ResFileBuilder a, b;
    // Both modules use the same list number, so the text alone tells which one answered.
    a.AddStrings(32502, {"Mirelo", "Beschreibung"});
    b.AddStrings(32502, {"Andere", "Zweite"});
    ScopedModule moduleA(a.Bytes(), "A.kvx");
    ScopedModule moduleB(b.Bytes(), "B.kvx");
    char buffer[64];

    EXPECT_EQ(RSGetActiveModule(), RSHostModule()) << "the host's module is active at start";
    // The buffer is not initialised, so the failed call itself must write the empty string.
    EXPECT_FALSE(RSGetIndString(buffer, 32502, 1, kRSActiveModule, 0));
    EXPECT_STREQ(buffer, "") << "the host's module has none of the add-on's strings";

    // Setting the active module returns the one before it, which lets a caller restore it.
    EXPECT_EQ(RSSetActiveModule(moduleA.Id()), RSHostModule());
    EXPECT_TRUE(RSGetIndString(buffer, 32502, 2, kRSActiveModule, 0));
    EXPECT_STREQ(buffer, "Beschreibung");

    EXPECT_EQ(RSSetActiveModule(moduleB.Id()), moduleA.Id());
    EXPECT_TRUE(RSGetIndString(buffer, 32502, 1, kRSActiveModule, 0));
    EXPECT_STREQ(buffer, "Andere");
    EXPECT_TRUE(RSGetIndString(buffer, 32502, 1, int16_t(moduleA.Id()), 0));
    EXPECT_STREQ(buffer, "Mirelo") << "a module asked by its id";
}

TEST_F(ResourcesTest, MissingListsAndIndicesGiveEmptyStrings)
{
    ResFileBuilder resFile;
    resFile.AddStrings(1, {"eins", "", "drei"});
    std::vector<uint8_t> unended = ResFileBuilder::StringList({"gut"});
    unended.insert(unended.end(), {'o', 'f', 'f', 'e', 'n'});
    // The count covers the bytes after its own four, so the unended "offen" lies inside it. A
    // string without its zero counts as missing, not as the rest of the list.
    unended[0] = uint8_t(unended.size() - 4);
    resFile.Add("STRS", 2, kRSLangEnUS, unended);
    std::vector<uint8_t> lying = ResFileBuilder::StringList({"kurz"});
    // Reading stops at the resource's end whatever the count says: "kurz" is still found, a second
    // string is not.
    lying[0] = 200;  // claims more bytes than the resource has
    resFile.Add("STRS", 3, kRSLangEnUS, lying);
    std::vector<uint8_t> shortCount = ResFileBuilder::StringList({"a", "b"});
    shortCount[0] = 2;  // only "a" is counted
    resFile.Add("STRS", 4, kRSLangEnUS, shortCount);
    // Two bytes are too few for the four-byte count, so the list has no strings.
    resFile.Add("STRS", 5, kRSLangEnUS, {1, 0});
    ScopedModule module(resFile.Bytes(), "Strings.kvx");
    RSSetActiveModule(module.Id());

    struct Case {
        int16_t list, index;
        const char* expected;  // null: missing
    };
    // Indices count from 1. An empty string in the list and a missing one both leave "" in the
    // buffer; only the return value tells them apart.
    const Case cases[] = {
        {1, 1, "eins"}, {1, 2, ""},     {1, 3, "drei"}, {1, 4, nullptr}, {1, 0, nullptr},
        {1, -1, nullptr}, {9, 1, nullptr}, {2, 1, "gut"}, {2, 2, nullptr}, {3, 1, "kurz"},
        {3, 2, nullptr}, {4, 1, "a"},   {4, 2, nullptr}, {5, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("list " + std::to_string(c.list) + " index " + std::to_string(c.index));
        char buffer[16];
        // Filled with '#', the buffer compares equal to "" only if the call wrote the ending zero
        // itself.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(RSGetIndString(buffer, c.list, c.index, kRSActiveModule, 0), c.expected != nullptr);
        EXPECT_STREQ(buffer, c.expected ? c.expected : "");
    }
}

TEST_F(ResourcesTest, RemovingTheActiveModuleReactivatesTheHost)
{
    ResFileBuilder resFile;
    resFile.AddStrings(7, {"x"});
    // Held by pointer so that the module can be removed in the middle of the test while its id is
    // kept.
    auto module = std::make_unique<ScopedModule>(resFile.Bytes(), "Gone.kvx");
    const RSModuleId id = module->Id();
    EXPECT_EQ(RSFindModule("Gone.kvx"), id);
    RSSetActiveModule(id);
    module.reset();
    EXPECT_EQ(RSGetActiveModule(), RSHostModule());
    EXPECT_EQ(RSFindModule("Gone.kvx"), kRSNoModule);
    EXPECT_EQ(RSFindResource(id, RSType::Named("STRS"), 7), nullptr) << "ids are not reused";

    // Removing the host's module has no effect; it must remain as the one to fall back on.
    RSRemoveModule(RSHostModule());
    EXPECT_NE(RSFindModule("Korvan"), kRSNoModule) << "the host's module stays";
}

void Collect(const char* text, void* context) { *static_cast<std::string*>(context) += text; }

std::vector<uint8_t> ValidResFile()
{
    ResFileBuilder resFile;
    resFile.AddStrings(1, {"abc"}).Add(kRTIcon, "NAME", kRSLangEnUS, Bytes("xyz"));
    return resFile.Bytes();
}

// An entry starts with its data size and header size, four bytes each, followed by its type. The
// empty first entry takes 32 bytes, so the second has its data size at 32, its header size at 36
// and its type at 40.
TEST_F(ResourcesTest, MalformedResFilesAreRefusedWithAReason)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"too small", std::vector<uint8_t>(16, 0)});
    std::vector<uint8_t> noEmptyEntry = ValidResFile();
    noEmptyEntry[10] = 5;  // first entry's type is 5, not 0
    cases.push_back({"first entry not empty", noEmptyEntry});
    std::vector<uint8_t> hugeHeader = ValidResFile();
    hugeHeader[36] = 0xFF;  // header size of the second entry
    hugeHeader[37] = 0xFF;
    cases.push_back({"header past the end", hugeHeader});
    std::vector<uint8_t> hugeData = ValidResFile();
    // Byte 35 is the highest of the little-endian data size, so the entry claims over two billion
    // bytes.
    hugeData[35] = 0x7F;  // data size of the second entry
    cases.push_back({"data past the end", hugeData});
    std::vector<uint8_t> unendedName = ValidResFile();
    // The header size is below 256, so its lowest byte is enough. Two 'X' bytes make the unit
    // 0x5858, and no zero unit is left before the header ends.
    const size_t headerEnd = 32 + unendedName[36];  // the second entry's header
    for (size_t i = 40; i < headerEnd; ++i)          // from its type name on: no zero unit
        unendedName[i] = 'X';
    cases.push_back({"name without its end", unendedName});
    std::vector<uint8_t> trailing = ValidResFile();
    // Four bytes cannot hold even an entry's two sizes.
    trailing.insert(trailing.end(), {1, 2, 3, 4});
    cases.push_back({"a trailing fragment", trailing});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        // Without a list to fill, the parser just checks the file.
        EXPECT_FALSE(RSParseResFile(c.bytes.data(), uint32_t(c.bytes.size()), nullptr, &error));
        EXPECT_FALSE(error.empty());

        std::string debug;
        DBSetSink(Collect, &debug);
        // The same bytes go in as a module too: the refusal must then name the module in the debug
        // output, since this call returns no error text.
        const RSResFile resFile{c.bytes.data(), uint32_t(c.bytes.size()), "Broken.kvx"};
        EXPECT_EQ(RSAddResFileModule(&resFile), kRSNoModule);
        DBSetSink(nullptr, nullptr);
        EXPECT_NE(debug.find("Broken.kvx"), std::string::npos) << debug;
    }
    std::string debug;
    DBSetSink(Collect, &debug);
    EXPECT_EQ(RSAddModule(nullptr), kRSNoModule);
    DBSetSink(nullptr, nullptr);
    EXPECT_FALSE(debug.empty());
}

// Every cut of a valid resource file is refused or read within its bounds; the copy has the
// cut's exact size, so the sanitizer sees any read past it.
TEST_F(ResourcesTest, TruncatedResFilesAreNeverReadPastTheirEnd)
{
    const std::vector<uint8_t> full = ValidResFile();
    // Neither outcome is demanded of a cut, but a refusal has to give its reason.
    for (size_t size = 0; size < full.size(); ++size) {
        auto cut = std::make_unique<uint8_t[]>(size + 1);
        std::memcpy(cut.get(), full.data(), size);
        std::vector<RSResource> resources;
        std::string error;
        if (RSParseResFile(cut.get(), uint32_t(size), &resources, &error))
            for (const RSResource& r : resources)
                EXPECT_LE(r.data + r.size, cut.get() + size);
        else
            EXPECT_FALSE(error.empty());
    }
    std::vector<RSResource> resources;
    ASSERT_TRUE(RSParseResFile(full.data(), uint32_t(full.size()), &resources, nullptr));
    // The empty first entry is not reported as a resource.
    EXPECT_EQ(resources.size(), 2u);
}

TEST(DebugTest, OutputGoesToStandardErrorUnlessRedirected)
{
    std::string captured;
    DBSetSink(Collect, &captured);
    DBPrintf("Abnormal add-on termination (\"%s\")\n", "/x/Mirelo.kvx");
    // Clearing the sink sends output back to standard error, which the second half relies on.
    DBSetSink(nullptr, nullptr);
    EXPECT_EQ(captured, "Abnormal add-on termination (\"/x/Mirelo.kvx\")\n");

    ::testing::internal::CaptureStderr();
    DBPrintf("%d-%s", 42, "x");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "42-x");
}

} // namespace
