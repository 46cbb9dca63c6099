// Whole sessions on collection macros whose author's text the add-on must read back as
// the author wrote it: components whose names hold the markers, a template block
// without its end marker, a template too long to use beside a usable one, a macro
// without scripts, a macro whose author's text the rewrite partly replaces or drops. Each session refreshes twice (start and reload) with --debug; the
// second refresh must write nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "FixtureLibrary.h"
#include "KorvanProcess.h"
#include "korvan/sdk/FourCC.h"

namespace {

using e2e::FixtureLibrary;
using Names = std::vector<std::string>;

struct Session {
    std::string output;
    e2e::Snapshot afterStart;     // the library once the start-up refresh is done
    e2e::Snapshot beforeReload;   // and once the script has run
};

kvhost::LibPartFile PartIn(const e2e::Snapshot& files, const std::string& relative)
{
    kvhost::LibPartFile part;
    std::string error;
    const auto found = files.find(relative);
    EXPECT_TRUE(found != files.end() && kvhost::DecodeLibPartFile(found->second, relative, &part, &error))
        << relative << ": " << error;
    return part;
}

class AuthorsTemplateSessions : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(e2e::kKorvan) || !std::filesystem::exists(e2e::kAddOn))
            GTEST_SKIP() << "korvan or the add-on is not built";
        ASSERT_EQ(library_.BuildFault(), "");
    }

    // A session with the kitchen plan: the start-up refresh, then `script`, then a reload.
    Session Run(const std::string& script = "")
    {
        e2e::KorvanProcess korvan({"run", "--addon", e2e::kAddOn, "--library", library_.Folder(), "--plan",
                                   e2e::kDataDir + "/Kueche.plan", "--debug", "--script", "-"},
                                  library_.Work());
        EXPECT_TRUE(korvan.Started()) << korvan.StartFault();
        korvan.Send("help\n");
        EXPECT_TRUE(korvan.WaitForOutput("> help\n", 1)) << korvan.Output() << korvan.Errors();
        Session session;
        session.afterStart = library_.Files();
        korvan.Send(script + "help\n");
        EXPECT_TRUE(korvan.WaitForOutput("> help\n", 2)) << korvan.Output() << korvan.Errors();
        session.beforeReload = library_.Files();
        korvan.Send("reload\n");
        EXPECT_EQ(korvan.Finish(), 0) << korvan.Errors();
        session.output = korvan.Output();
        return session;
    }

    void ExpectWrittenOnceAndCalling(const Session& session, const std::string& macro, const Names& members)
    {
        e2e::ExpectMembers(library_, macro, members);
        EXPECT_TRUE(library_.Files().at(macro) == session.beforeReload.at(macro)) << macro << ": rewritten by the reload";
    }

    std::string Script2D(const std::string& macro) { return e2e::Script(library_.Part(macro), kvsdk::kSect2DScript); }
    std::string Script3D(const std::string& macro) { return e2e::Script(library_.Part(macro), kvsdk::kSect3DScript); }

    FixtureLibrary library_{"eigener-text"};
};

std::string DefaultCall(const std::string& name)
{
    return "if qb_ptype= \"" + name + "\" then\n\tcall \"" + name +
           ".qbm\" parameters A=A, B=B, ZZYZX=ZZYZX\n\tend\nendif\n";
}

// The calls and the header the add-on wrote hold the marker words; the next refresh
// does not take them for a template.
TEST_F(AuthorsTemplateSessions, ComponentNamesHoldingTheMarkersKeepTheDefaultCalls)
{
    const std::string macro = "Regale/Regal-Sammlung.qbm";
    const Session session = Run();
    ExpectWrittenOnceAndCalling(session, macro, {"A [MACRO_CALL", "B MACRO_CALL]"});
    const std::string calls = DefaultCall("A [MACRO_CALL") + DefaultCall("B MACRO_CALL]");
    const std::string script = Script2D(macro);
    EXPECT_EQ(script.substr(script.size() - std::min(script.size(), calls.size())), calls) << script;
    EXPECT_EQ(Script3D(macro), script);
    EXPECT_EQ(session.output.find("Regal-Sammlung.qbm\" is written with the call template"), std::string::npos)
        << session.output;
}

// A block without its end marker is the author's text: it stays at the top of both
// scripts, the default calls follow, and the debug output says why.
TEST_F(AuthorsTemplateSessions, ATemplateBlockWithoutItsEndMarkerIsKeptAndNamed)
{
    const std::string macro = "Tische/Tisch-Sammlung.qbm";
    const Session session = Run();
    ExpectWrittenOnceAndCalling(session, macro, {"Tisch rund"});
    const std::string script = Script2D(macro);
    EXPECT_EQ(script.rfind("![MACRO_CALL\n!call \"Tisch.qbm\" parameters A=A, B=B, ZZYZX=ZZYZX\n!end\n\n!\n", 0), 0u)
        << script;
    EXPECT_NE(script.find(DefaultCall("Tisch rund")), std::string::npos) << script;
    EXPECT_EQ(Script3D(macro), script);
    EXPECT_NE(session.output.find("[debug] Mirelo: collection macro \"Tisch-Sammlung.qbm\": the \"[MACRO_CALL\" on "
                                  "line 1 of its 2D script has no \"MACRO_CALL]\" after it: no call template is read "
                                  "from it, and its lines from there on are kept as they are\n"),
              std::string::npos)
        << session.output;
}

// The 3D script's template gives the calls; the 2D script keeps its own block, too long
// to use, for the author to shorten, and the debug output says so.
TEST_F(AuthorsTemplateSessions, ATemplateTooLongToUseStaysBesideTheOneThatGivesTheCalls)
{
    const std::string macro = "Leuchten/Leuchten-Sammlung.qbm";
    const Session session = Run();
    ExpectWrittenOnceAndCalling(session, macro, {"Leuchte hoch"});
    const std::string script2D = Script2D(macro);
    const std::string script3D = Script3D(macro);
    EXPECT_EQ(script2D.rfind("![MACRO_CALL\n!call \"Leuchte.qbm\" parameters A=A, B=B, ZZYZX=ZZYZX\n"
                             "!! Zeile 01 der Anleitung",
                             0),
              0u)
        << script2D;
    EXPECT_NE(script2D.find("!! Zeile 28 der Anleitung, die noch gekürzt werden muss.\n!end\n!MACRO_CALL]\n!\n"),
              std::string::npos)
        << script2D;
    EXPECT_EQ(script3D.rfind("![MACRO_CALL\n!call \"Leuchte.qbm\" parameters A=A, B=B, ZZYZX=ZZYZX, Schirm=Schirm\n"
                             "!end\n!MACRO_CALL]\n!\n",
                             0),
              0u)
        << script3D;
    const std::string call = "\tcall \"Leuchte hoch.qbm\" parameters A=A, B=B, ZZYZX=ZZYZX, Schirm=Schirm\n";
    EXPECT_NE(script2D.find(call), std::string::npos) << script2D;
    EXPECT_NE(script3D.find(call), std::string::npos) << script3D;
    EXPECT_NE(session.output.find("[debug] Mirelo: collection macro \"Leuchten-Sammlung.qbm\": the call template on "
                                  "line 1 of its 2D script is longer than 1022 characters and is not used; its block "
                                  "stays as it is, for you to shorten\n"
                                  "  [debug] Mirelo: collection macro \"Leuchten-Sammlung.qbm\" is written with the "
                                  "call template from line 1 of its 3D script\n"),
              std::string::npos)
        << session.output;
}

// What the rewrite replaces or drops of the author's text is named, script and line: a
// second block and the text after a zero byte in the 2D script, the 3D script's own
// block, and a template whose line ends are carriage returns alone, so that only the
// first "!" of it becomes live.
TEST_F(AuthorsTemplateSessions, WhatTheRewriteReplacesOrDropsIsNamed)
{
    const std::string macro = "Baenke/Bank-Sammlung.qbm";
    const Session session = Run();
    ExpectWrittenOnceAndCalling(session, macro, {"Bank lang"});
    const std::string block = "![MACRO_CALL\r!call \"Bank.qbm\" parameters A=A, B=B, ZZYZX=ZZYZX\r!end\r!MACRO_CALL]\n!\n";
    const std::string call = "\r\tcall \"Bank lang.qbm\" parameters A=A, B=B, ZZYZX=ZZYZX\r!end\r!\nendif\n";
    for (const std::string& script : {Script2D(macro), Script3D(macro)}) {
        EXPECT_EQ(script.rfind(block, 0), 0u) << script;
        EXPECT_NE(script.find(call), std::string::npos) << script;
        EXPECT_EQ(script.find("Notiz"), std::string::npos) << script;
        EXPECT_EQ(script.find("Alte Vorlage"), std::string::npos) << script;
    }
    const std::string line = "  [debug] Mirelo: collection macro \"Bank-Sammlung.qbm\"";
    EXPECT_NE(session.output.find(
                  line + ": the second \"[MACRO_CALL\" on line 3 of its 2D script is not used: only the first block is "
                         "kept, and the rewrite drops the text after that block\n" +
                  line + ": its 2D script ends early at a zero byte on line 6: the text after it is not read, and the "
                         "rewrite drops it\n" +
                  line + ": the marker block on line 2 of its 3D script is not the 2D script's: the rewrite replaces it "
                         "with the 2D script's block, which gives the call template\n" +
                  line + " is written with the call template from line 1 of its 2D script\n" + line +
                  ": the call template on line 1 of its 2D script ends lines with a carriage return alone: only a line "
                  "feed starts a line, so only the \"!\" of its first line becomes live in the calls\n"),
              std::string::npos)
        << session.output;
}

// A macro without script sections lacks them: the host adds them, at the start-up
// refresh and after a save into its type.
TEST_F(AuthorsTemplateSessions, AMacroWithoutScriptsGetsThemWithItsCalls)
{
    const std::string macro = "Kisten/Kisten-Sammlung.qbm";
    const Session session = Run("answer select Kisten-Container\nanswer click Auswählen\n"
                                "answer name Kisten/Neue Kiste\nanswer button 1\nmenu\n");
    const e2e::MacroMembers atStart = e2e::Members(PartIn(session.afterStart, macro));
    EXPECT_EQ(atStart.valueList, Names{"Kiste"});
    EXPECT_EQ(atStart.calls2D, Names{"Kiste"});
    ExpectWrittenOnceAndCalling(session, macro, {"Kiste", "Neue Kiste"});
    const std::string params = e2e::Script(library_.Part(macro), kvsdk::kSectParamScript);
    EXPECT_EQ(params.substr(params.size() - std::min<size_t>(params.size(), 9)), "\n\nend pt\n");
}

} // namespace
