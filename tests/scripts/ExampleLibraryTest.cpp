// The example library through the real add-on: after the start-up refresh its
// collection macros hold exactly the generated texts, and a second session on the same
// library writes nothing.
#include <sstream>

#include <gtest/gtest.h>

#include "TestLibrary.h"
#include "korvan/sdk/FourCC.h"
#include "kvhost/part/LibPartFile.h"
#include "kvhost/session/Session.h"
#include "kvhost/system/FileSystem.h"
#include "kvplatform/UiDriver.h"

namespace {

using namespace kvsdk;

std::string Header(const std::string& name)
{
    return "!\n!\tName\t: " + name + "\n!\tVersion\t: 10\n!\tWritten by Mirelo Add-On\n!\n";
}

// What the add-on writes into one collection macro.
struct MacroTexts {
    std::string file;
    std::string valueList;
    std::string markerBlock;  // with its line feed, or empty
    std::string callBlock;
};

MacroTexts ShelfMacro()
{
    const std::string call = "\tcall \"FILE\" parameters A=A, B=B, ZZYZX=ZZYZX, Brettstaerke=Brettstaerke, "
                             "Holzart=Holzart\n\tend\n\t\n";
    auto member = [&](const std::string& shortName) {
        std::string lines = call;
        lines.replace(lines.find("FILE"), 4, shortName + ".qbm");
        return "if qb_ptype= \"" + shortName + "\" then\n\n" + lines + "endif\n";
    };
    return {"Regale/Regale-Sammlung.qbm",
            "\n\ndim pt[2]\n\npt[1]= \"Regal Buche\"\npt[2]= \"Regal Eiche\"",
            "![MACRO_CALL\n!call \"Regal.qbm\" parameters A=A, B=B, ZZYZX=ZZYZX, Brettstaerke=Brettstaerke, "
            "Holzart=Holzart\n!end\n!MACRO_CALL]\n",
            "\n" + member("Regal Buche") + member("Regal Eiche")};
}

MacroTexts CupboardMacro()
{
    // No call template: the default call of each member.
    return {"Schraenke/Schrank-Sammlung.qbm",
            "\n\ndim pt[1]\n\npt[1]= \"Schrank Wei\xDF\"",
            "",
            "\nif qb_ptype= \"Schrank Wei\xDF\" then\n\tcall \"Schrank Wei\xDF.qbm\" parameters A=A, B=B, "
            "ZZYZX=ZZYZX\n\tend\nendif\n"};
}

class ExampleLibrary : public ::testing::Test {
protected:
    void SetUp() override { library.AddSourceFolder(std::string(MIRELO_SOURCE_DIR) + "/examples/library"); }

    // Runs a session that only starts (and refreshes) and stops; returns its writes.
    size_t RunSession()
    {
        std::ostringstream out, err;
        KV::ScriptedUiDriver ui;
        kvhost::Session session(out, err);
        kvhost::RunOptions options;
        options.addOn = MIRELO_BINARY_DIR "/mirelo/Mirelo.kvx";
        options.libraries = {library.Folder()};
        EXPECT_TRUE(session.Start(options, ui, nullptr)) << err.str();
        const size_t writes = session.GetHost().Journal().writes.size();
        session.Finish();
        EXPECT_TRUE(ui.Events().empty()) << out.str();
        return writes;
    }

    std::string Section(const std::string& file, uint32_t code) const
    {
        std::vector<uint8_t> bytes;
        std::string error;
        kvhost::LibPartFile part;
        EXPECT_TRUE(kvhost::ReadWholeFile(library.PathOf(file), &bytes, &error)) << error;
        EXPECT_TRUE(kvhost::DecodeLibPartFile(bytes, file, &part, &error)) << error;
        const kvhost::PartSection* section = part.Find(code);
        return section ? std::string(section->content.begin(), section->content.end()) : "(none)";
    }

    kvtest::TestLibrary library;
};

TEST_F(ExampleLibrary, RefreshWritesTheGeneratedTextsAndASecondSessionWritesNothing)
{
    EXPECT_GT(RunSession(), 0u);

    for (const MacroTexts& macro : {ShelfMacro(), CupboardMacro()}) {
        SCOPED_TRACE(macro.file);
        const std::string header = Header(macro.file.substr(macro.file.find('/') + 1));
        const std::string drawing = macro.markerBlock + header + "\n\n" + macro.callBlock;
        // Each text as the writer hands it over: with its zero byte.
        const std::string end(1, '\0');
        EXPECT_EQ(Section(macro.file, kSectParamScript), header + "\n\nend pt\n" + end);
        EXPECT_EQ(Section(macro.file, kSectMasterScript), header + macro.valueList + end);
        EXPECT_EQ(Section(macro.file, kSect2DScript), drawing + end);
        EXPECT_EQ(Section(macro.file, kSect3DScript), drawing + end);
    }

    EXPECT_EQ(RunSession(), 0u);
}

} // namespace
