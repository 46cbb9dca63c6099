// `korvan part`: build, build-folder and show, through the command's entry.
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "TemplateBytes.h"
#include "cli/Commands.h"
#include "kvhost/library/LibraryLock.h"
#include "kvhost/part/LibPartFile.h"
#include "kvhost/system/FileSystem.h"
#include "kvplatform/IO.h"

namespace kvhost {
namespace {

// Drives the command's entry function in-process and checks exit status, both output streams and
// the files left on the disk. RunPart captures the streams around one call and returns them as an
// Outcome; the tests chain such calls, so that what one build or show produced is the input of the
// next. Each test works in its own TempFolder, with template bytes from TemplateBytes where a
// parent part is needed. Status 0 means done, 1 that the files or their contents stand in the way,
// 2 a wrong command line. Identities differ from build to build unless the source writes them
// down, so expected texts are put together from the files just built.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Where file names are UTF-16 (Windows), a name that is not UTF-8 reaches no command.
bool ReachesACommand(const std::string& name)
{
    // A name can fail in two ways, by a conversion that throws or by one that gives back other
    // bytes than went in; both count as not reaching a command.
    try {
        return IO::Utf8FromPath(IO::PathFromUtf8(name)) == name;
    } catch (const std::exception&) {
        return false;
    }
}

Outcome RunPart(std::vector<std::string> copies)
{
    // The pointers lead into copies, which belongs to this call, so the strings are writable and
    // outlive the command. No null closes the list: the count alone marks its end.
    std::vector<char*> argv;
    for (std::string& a : copies)
        argv.push_back(a.data());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = cli::PartCommand(int(argv.size()), argv.data());
    // The command has to be done before the captures are read. Reading ends them, which lets the
    // next RunPart start new ones.
    Outcome o{status, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
    return o;
}

// The way goes from bytes to text and back: show prints the part file as a source, and a build of
// that source has to give the same bytes again.
TEST(PartCommand, ShowThenBuildGivesTheSameFile)
{
    TempFolder dir;
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(dir / "Mirelo-Vorlage.qbm", TemplateBytes(), &error));
    const Outcome shown = RunPart({"show", dir / "Mirelo-Vorlage.qbm"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    // The match at position 0 pins the order of the first two lines. The identity line matters for
    // the rebuild: without it the part would get a fresh identity and the bytes would differ.
    EXPECT_EQ(shown.out.rfind("part Mirelo-Vorlage\nidentity {45237781-", 0), 0u) << shown.out;

    dir.Write("Vorlage.part", shown.out);
    const Outcome built = RunPart({"build", dir / "Vorlage.part", dir / "Mirelo-Vorlage.qbm"});
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(built.err, "");
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(dir / "Mirelo-Vorlage.qbm", &bytes, &error));
    EXPECT_EQ(bytes, TemplateBytes());
}

TEST(PartCommand, BuildsWithGivenPartsAndWholeFolders)
{
    TempFolder dir;
    std::string error;
    // The placeholder is there for the sake of its folder, which the next line writes into.
    dir.Write("lib/.keep", "");
    ASSERT_TRUE(WriteFileAtomically(dir / "lib/Mirelo-Vorlage.qbm", TemplateBytes(), &error)) << error;
    dir.Write("Typ.part", "part Typ\nparent Mirelo-Vorlage\n");
    const Outcome one = RunPart({"build", dir / "Typ.part", dir / "Anders.qbm", "--with", dir / "lib"});
    EXPECT_EQ(one.status, 0) << one.err;
    // The file name wins over the name in the source: the part line says Typ, the output is
    // Anders.qbm, so the part becomes 'Anders' and the command says so on stderr, still with
    // status 0.
    EXPECT_NE(one.err.find("names the part 'Typ'; written as 'Anders'"), std::string::npos) << one.err;

    // The name after unid-of is in lower case on purpose. It still finds Mirelo-Vorlage, and show
    // further down prints it in the template's own spelling.
    dir.Write("src/Typ.part", "part Typ\nparent Mirelo-Vorlage\nparam coll_guid text unid-of mirelo-vorlage\n");
    // Here --with gets a single file, where the build above got a folder; both forms make the
    // template known.
    const Outcome all = RunPart({"build-folder", dir / "src", dir / "out", "--with", dir / "lib/Mirelo-Vorlage.qbm"});
    EXPECT_EQ(all.status, 0) << all.err;
    // The slash binds tighter than the plus, so this is the path with a newline after it: one
    // source, one line on stdout.
    EXPECT_EQ(all.out, dir / "out/Typ.qbm" + "\n");

    // Shown with the template known, the part names it; built with it, the file is the same.
    const Outcome shown = RunPart({"show", dir / "out/Typ.qbm", "--with", dir / "lib"});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("\nparent Mirelo-Vorlage\n"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("param coll_guid text unid-of Mirelo-Vorlage\n"), std::string::npos) << shown.out;
    dir.Write("Typ2.part", shown.out);
    // Typ.part has no identity line, so building that source again would give other bytes. The
    // text from show carries the identity of out/Typ.qbm, which makes this build repeatable.
    EXPECT_EQ(RunPart({"build", dir / "Typ2.part", dir / "Typ.qbm", "--with", dir / "lib"}).status, 0);
    std::vector<uint8_t> before, after;
    ASSERT_TRUE(ReadWholeFile(dir / "out/Typ.qbm", &before, &error) && ReadWholeFile(dir / "Typ.qbm", &after, &error));
    EXPECT_EQ(after, before);
}

// A build behind a running session's back would change a part that session has read,
// and its next write would go from what it read: the build is refused while the folder
// it writes into, one above it or (for a folder build) one inside it is held.
TEST(PartCommand, RefusesToWriteIntoAFolderThatARunningSessionHolds)
{
    TempFolder dir;
    dir.Write("src/Typ.part", "part Typ\n");
    // Makes the folder that is to be held. The empty source in it takes no part in the builds,
    // which read from src.
    dir.Write("lib/Kisten/Alt.part", "");
    dir.Write("frei/.keep", "");
    LibraryLocks session;
    std::string refusal;
    std::vector<std::string> notes, unheld;
    // The lock is taken in this same process, and the commands run here still meet it as that of
    // another session. It has to last through the whole loop.
    ASSERT_TRUE(session.Take({dir / "lib/Kisten"}, &refusal, &notes, &unheld)) << refusal;
    // The message names the folder by its resolved path. Without this step the comparison would
    // fail where the temporary folder is reached through a symbolic link.
    const std::string held = IO::Utf8FromPath(std::filesystem::weakly_canonical(IO::PathFromUtf8(dir / "lib/Kisten")));

    struct Case {
        std::vector<std::string> args;
        std::string written;  // what the command would write
        bool refused;
    };
    // The fourth and fifth cases would write the same file, lib/Typ.qbm, and differ in the
    // command. A folder build into lib can reach down into the held lib/Kisten and is refused; a
    // single build writes just that one file, beside the held folder, and goes through. The second
    // case names a folder that does not exist yet, below the held one.
    const Case cases[] = {
        {{"build", dir / "src/Typ.part", dir / "lib/Kisten/Typ.qbm"}, dir / "lib/Kisten/Typ.qbm", true},
        {{"build", dir / "src/Typ.part", dir / "lib/Kisten/neu/Typ.qbm"}, dir / "lib/Kisten/neu/Typ.qbm", true},
        {{"build-folder", dir / "src", dir / "lib/Kisten"}, dir / "lib/Kisten/Typ.qbm", true},
        {{"build-folder", dir / "src", dir / "lib"}, dir / "lib/Typ.qbm", true},
        {{"build", dir / "src/Typ.part", dir / "lib/Typ.qbm"}, dir / "lib/Typ.qbm", false},
        {{"build-folder", dir / "src", dir / "frei"}, dir / "frei/Typ.qbm", false},
    };
    for (const Case& c : cases) {
        const Outcome o = RunPart(c.args);
        std::error_code ec;
        if (!c.refused) {
            EXPECT_EQ(o.status, 0) << c.args[2] << ": " << o.err;
            // remove returns true only if there was a file, so this checks that the build wrote it
            // and clears it away in one step.
            EXPECT_TRUE(std::filesystem::remove(IO::PathFromUtf8(c.written), ec)) << c.written;
            continue;
        }
        EXPECT_EQ(o.status, 1) << c.args[2];
        EXPECT_NE(o.err.find("in use by another korvan session"), std::string::npos) << o.err;
        EXPECT_NE(o.err.find(held), std::string::npos) << o.err;
        // A refusal must come before the writing: the status alone would not show a file left
        // behind.
        EXPECT_FALSE(std::filesystem::exists(IO::PathFromUtf8(c.written), ec)) << c.written;
    }
    session.Release();
    // The first case again, now with status 0, which shows that the lock was what stood in its
    // way.
    EXPECT_EQ(RunPart({"build", dir / "src/Typ.part", dir / "lib/Kisten/Typ.qbm"}).status, 0);
}

TEST(PartCommand, HelpAndFaults)
{
    // Help asked for after a command is a success with its text on stdout, and it starts with the
    // usage line of that very command.
    for (const char* command : {"build", "build-folder", "show"}) {
        const Outcome help = RunPart({command, "--help"});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out.rfind(std::string("usage: korvan part ") + command, 0), 0u) << help.out;
    }
    EXPECT_EQ(RunPart({"--help"}).status, 0);

    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    TempFolder dir;
    dir.Write("Fehler.part", "part Fehler\nparent Niemand\n");
    dir.Write("Kaputt.qbm", std::string(130, 'W'));
    // Three sources for one message about missing parts. A and C name the same parent in different
    // letter case, so the hint lists two names, 'Niemand' in its first spelling and
    // 'Mirelo-Vorlage', and not three.
    dir.Write("src/A.part", "part A\nparent Niemand\n");
    dir.Write("src/B.part", "part B\nparent Mirelo-Vorlage\n");
    dir.Write("src/C.part", "part C\nparent niemand\n");
    // A message that starts with a colon and a number is the tail of "file:line": the parent
    // stands on the second line of Fehler.part, hence ":2:". In the two cases with odd output
    // names the source is missing as well, and the fault of the output name must be reported all
    // the same. The raw byte E4 is expected back as the four characters \xE4.
    const Case cases[] = {
        {{"frob"}, 2, "korvan part: unknown part command 'frob'"},
        {{"build", "only-one"}, 2, "build takes a source and the file to write"},
        {{"build", "a", "b", "--with"}, 2, "--with needs a file or a folder"},
        {{"build", "a", "b", "--fast"}, 2, "unknown option --fast"},
        {{"build", dir / "Fehler.part", dir / "F.qbm"}, 1, ":2: no part named 'Niemand' is known"},
        // The option that would have given it.
        {{"build", dir / "Fehler.part", dir / "F.qbm"}, 1,
         "\nkorvan part: 'Niemand' is not among the sources: give the .qbm file that holds it, or a folder "
         "holding it, with --with (such as --with PATH/Niemand.qbm)\n"},
        {{"build-folder", dir / "src", dir / "out"}, 1,
         "\nkorvan part: 'Niemand', 'Mirelo-Vorlage' are not among the sources: give the .qbm files that hold "
         "them, or a folder holding them, with --with (such as --with PATH/Niemand.qbm)\n"},
        {{"build", dir / "fehlt.part", dir / "F.qbm"}, 1, "fehlt.part: cannot open"},
        // Names the library load refuses.
        {{"build", dir / "fehlt.part", dir / "Schneemann \xE2\x98\x83.qbm"}, 1,
         "Schneemann \xE2\x98\x83.qbm: the file name holds characters that Windows-1252 cannot hold"},
        {{"build", dir / "fehlt.part", dir / "Sch\xE4rpe.qbm"}, 1, "Sch\\xE4rpe.qbm: the file name is not valid UTF-8"},
        {{"show"}, 2, "show takes one file"},
        {{"show", dir / "Kaputt.qbm"}, 1, "Kaputt.qbm: the header does not locate a section table"},
        {{"build-folder", dir / "fehlt", dir / "out"}, 1, "fehlt: not a folder"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& arg : c.args)
            shown += arg + " ";
        SCOPED_TRACE(shown);
        // The odd names stand last in their cases, so testing the last argument is enough. A case
        // whose name the platform cannot pass on is skipped, not failed.
        if (!ReachesACommand(c.args.back()))
            continue;
        const Outcome o = RunPart(c.args);
        EXPECT_EQ(o.status, c.status);
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    }

    // A wrong command line gets its error and where help is, not the usage text.
    const struct {
        // Options belong to single commands: --allow-orphans is one that build-folder takes, yet
        // show turns it down as unknown, just like the misspelt one given to build.
        std::vector<std::string> args;
        std::string err;
    } mistyped[] = {
        {{"biuld"}, "korvan part: unknown part command 'biuld'\n`korvan part --help` lists the commands.\n"},
        {{"build", "a", "b", "--alow-orphans"},
         "korvan part: unknown option --alow-orphans\n`korvan part build --help` says what it takes.\n"},
        {{"build-folder", "a"},
         "korvan part: build-folder takes a source folder and an output folder\n"
         "`korvan part build-folder --help` says what it takes.\n"},
        {{"show", "a", "--allow-orphans"},
         "korvan part: unknown option --allow-orphans\n`korvan part show --help` says what it takes.\n"},
    };
    for (const auto& c : mistyped) {
        const Outcome o = RunPart(c.args);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err, c.err);
        EXPECT_EQ(o.out, "");
    }
}

// The parts that the add-on finds by their identity get a warning when the build gives
// them a fresh one, with the identity line that keeps it; components and other parts do
// not, nor do parts with an identity of their own.
TEST(PartCommand, FreshIdentitiesOfContainerTypesAndTheirCollectionMacrosAreWarnedAbout)
{
    TempFolder dir;
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(dir / "Mirelo-Vorlage.qbm", TemplateBytes(), &error)) << error;
    // Typ and Kopie both get these lines, so the parameters alone cannot tell a container type
    // from a component saved into it. What differs is the parent: the template for Typ, the
    // container type Typ for Kopie.
    const std::string typeParams = "param coll_guid text unid-of Sammlung \"\"\nparam coll_name text \"Sammlung.qbm\" \"\"\n";
    dir.Write("src/Typ.part", "part Typ\nparent Mirelo-Vorlage\n" + typeParams);
    // Nothing in this source says that a container type uses it. It earns its warning through the
    // coll_guid of Typ, which is why the message names Typ.
    dir.Write("src/Sammlung.part", "part Sammlung\nparam qb_ptype text \"\" \"\"\n");
    dir.Write("src/Teil.part", "part Teil\nparent Typ\nancestor Mirelo-Vorlage\n"
                               "param coll_guid text \"\" \"\"\nparam coll_name text \"\" \"\"\n");
    // A component copied from a saved one, with its type's coll_guid and coll_name.
    dir.Write("src/Kopie.part", "part Kopie\nparent Typ\n" + typeParams);
    // The counterexample for coll_name: a part with that parameter but without coll_guid gets no
    // warning.
    dir.Write("src/Lampe.part", "part Lampe\nparam coll_name text \"Sammlung.qbm\" \"\"\n");
    const Outcome folder = RunPart({"build-folder", dir / "src", dir / "out", "--with", dir / "Mirelo-Vorlage.qbm"});
    ASSERT_EQ(folder.status, 0) << folder.err;
    // The identities were made up during the build, so the expected warnings can be written only
    // after reading them back from the files.
    LibPartFile type, macro;
    ASSERT_TRUE(ReadLibPartFile(dir / "out/Typ.qbm", &type, &error) &&
                ReadLibPartFile(dir / "out/Sammlung.qbm", &macro, &error)) << error;
    // The whole of stderr is compared. That also proves silence about Teil, Kopie and Lampe, which
    // got fresh identities too, and fixes the order, Sammlung before Typ.
    EXPECT_EQ(folder.err,
              "korvan part: warning: " + dir / "src/Sammlung.part" +
                  ": the collection macro 'Sammlung' (the coll_guid of 'Typ') gets a new identity at every build, "
                  "and a container type built without it names no part when it is rebuilt; to keep the one it has "
                  "now, write: identity " + UnIDText(macro.unID) + "\n"
              "korvan part: warning: " + dir / "src/Typ.part" +
                  ": the container type 'Typ' gets a new identity at every build, and the components saved into "
                  "it lose their parent and drop out of its collection macro when it is rebuilt; to keep the one "
                  "it has now, write: identity " + UnIDText(type.unID) + "\n");

    // One part alone: only a container type can be told.
    const Outcome one = RunPart({"build", dir / "src/Typ.part", dir / "Typ.qbm", "--with", dir / "Mirelo-Vorlage.qbm",
                                 "--with", dir / "out/Sammlung.qbm"});
    // Sammlung.qbm had to be given with --with, as the coll_guid of Typ asks for its identity and
    // a single build has no neighbouring sources to take it from.
    ASSERT_EQ(one.status, 0) << one.err;
    // Overwrites type with the part just built. It has another identity than out/Typ.qbm, and the
    // warning must quote the new one.
    ASSERT_TRUE(ReadLibPartFile(dir / "Typ.qbm", &type, &error)) << error;
    EXPECT_NE(one.err.find("warning: " + dir / "src/Typ.part" + ": the container type 'Typ' gets a new identity"),
              std::string::npos) << one.err;
    EXPECT_NE(one.err.find("write: identity " + UnIDText(type.unID) + "\n"), std::string::npos) << one.err;

    // With the identities written in, nothing to warn about.
    dir.Write("src/Typ.part", "part Typ\nidentity " + UnIDText(type.unID) + "\nparent Mirelo-Vorlage\n" + typeParams);
    dir.Write("src/Sammlung.part", "part Sammlung\nidentity " + UnIDText(macro.unID) + "\nparam qb_ptype text \"\" \"\"\n");
    // Typ now carries the identity of the single build, so out/Typ.qbm is replaced with a part of
    // another identity. That is no refusal here: Teil and Kopie, which derive from it, are built
    // anew in the same run and follow the new one.
    const Outcome fixed = RunPart({"build-folder", dir / "src", dir / "out", "--with", dir / "Mirelo-Vorlage.qbm"});
    EXPECT_EQ(fixed.status, 0) << fixed.err;
    EXPECT_EQ(fixed.err, "");
}

// A rebuild that gives a container type or a collection macro another identity cuts
// off the parts in the library that find it by the old one: the saved components that
// derive from it, the container types whose coll_guid names it. The build refuses, names
// them and gives the identity line that keeps what the folder holds now.
TEST(PartCommand, ARebuildThatWouldCutOffSavedPartsIsRefused)
{
    TempFolder dir;
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(dir / "Mirelo-Vorlage.qbm", TemplateBytes(), &error)) << error;
    // The macro gets a written identity so that the test can change it at will. Typ has none, so
    // each rebuild gives it a fresh one and by that alone threatens the parts that derive from it.
    const std::string macroID = "{11111111-2222-3333-4444-555555555555}-{66666666-7777-8888-9999-AAAAAAAAAAAA}";
    dir.Write("src/Kisten/Typ.part", "part Typ\nparent Mirelo-Vorlage\nparam coll_guid text unid-of Sammlung \"\"\n"
                                     "param coll_name text \"Sammlung.qbm\" \"\"\n");
    dir.Write("src/Kisten/Sammlung.part", "part Sammlung\nidentity " + macroID + "\nparam qb_ptype text \"\" \"\"\n");
    const std::string tmpl = dir / "Mirelo-Vorlage.qbm";
    // Lays down the library that the later builds would damage. Only the status is checked, as the
    // fresh identity of Typ may well bring a warning.
    ASSERT_EQ(RunPart({"build-folder", dir / "src", dir / "lib", "--with", tmpl}).status, 0);
    LibPartFile type;
    ASSERT_TRUE(ReadLibPartFile(dir / "lib/Kisten/Typ.qbm", &type, &error)) << error;
    // Kept as text now, because the type is replaced further down and this is the identity that
    // the saved component goes on looking for.
    const std::string typeID = UnIDText(type.unID);

    // A component saved into the type, which carries the type's coll_guid as saved
    // components do, and a container type of another folder that shares the macro.
    dir.Write("saved.part", "part x\nparent " + typeID + "\nancestor Mirelo-Vorlage\nparam coll_guid text \"" + macroID +
                                "\" \"\"\nparam coll_name text \"Sammlung.qbm\" \"\"\n");
    // The part is called x in the source and takes its name from the output file. Its parent is
    // written as an identity and not as a name, so the build manages without Typ.qbm among the
    // --with files.
    ASSERT_EQ(RunPart({"build", dir / "saved.part", dir / "lib/Kisten/Meine Kiste.qbm", "--with", tmpl}).status, 0);
    // The template as parent makes this a container type and not a component. The macro's file
    // name is in lower case here, and the part must still be found as one that uses the macro.
    dir.Write("other.part", "part x\nparent Mirelo-Vorlage\nparam coll_guid text \"" + macroID +
                                "\" \"\"\nparam coll_name text \"sammlung.qbm\" \"\"\n");
    dir.Write("lib/Andere/.keep", "");
    ASSERT_EQ(RunPart({"build", dir / "other.part", dir / "lib/Andere/Alt.qbm", "--with", tmpl}).status, 0);

    // Reads the file anew at each call, so the answer is what the folder holds at that moment. The
    // error text is the test's own variable, caught by reference.
    const auto identityOf = [&](const std::string& path) {
        LibPartFile part;
        EXPECT_TRUE(ReadLibPartFile(path, &part, &error)) << error;
        return UnIDText(part.unID);
    };
    // The type rebuilt with a fresh identity, and the macro given another one.
    const std::string otherMacro = "{11111111-2222-3333-4444-555555555556}-{66666666-7777-8888-9999-AAAAAAAAAAAA}";
    // The two identities differ in one digit, the last of the first half (5 against 6), which is
    // enough to make it another part.
    dir.Write("src/Kisten/Sammlung.part", "part Sammlung\nidentity " + otherMacro + "\nparam qb_ptype text \"\" \"\"\n");
    const Outcome refused = RunPart({"build-folder", dir / "src", dir / "lib", "--with", tmpl});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    // Alt.qbm is the one part named for the macro. Meine Kiste.qbm carries the same coll_guid, but
    // as a component it depends on its type and appears in the message about Typ. Typ.qbm names
    // the macro too, yet is itself rebuilt in this run.
    EXPECT_NE(refused.err.find("korvan part: " + dir / "src/Kisten/Sammlung.part" + ": the build would replace " +
                               dir / "lib/Kisten/Sammlung.qbm" + " with a part of another identity, and "
                               "'Andere/Alt.qbm' (names it in coll_guid) would lose the part they find by " + macroID +
                               "; to keep the identity that is in the folder now, write: identity " + macroID +
                               " (or give --allow-orphans to build anyway)\n"),
              std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find(dir / "src/Kisten/Typ.part" + ": the build would replace " +
                               dir / "lib/Kisten/Typ.qbm" + " with a part of another identity, and 'Kisten/Meine "
                               "Kiste.qbm' (derives from it) would lose the part they find by " + typeID +
                               "; to keep the identity that is in the folder now, write: identity " + typeID),
              std::string::npos) << refused.err;
    // Both files still have their old identities: the refusal holds for the whole folder build,
    // with neither of the two replaced.
    EXPECT_EQ(identityOf(dir / "lib/Kisten/Typ.qbm"), typeID);
    EXPECT_EQ(identityOf(dir / "lib/Kisten/Sammlung.qbm"), macroID);

    // One source alone: its folder is looked through as well.
    const Outcome one = RunPart({"build", dir / "src/Kisten/Typ.part", dir / "lib/Kisten/Typ.qbm", "--with", tmpl,
                                 "--with", dir / "lib/Kisten/Sammlung.qbm"});
    EXPECT_EQ(one.status, 1);
    // Names are given relative to the folder that is looked through. That is lib/Kisten here, the
    // folder of the output file, so the "Kisten/" of the folder build is gone; the opening quote
    // in the text makes sure of it.
    EXPECT_NE(one.err.find("'Meine Kiste.qbm' (derives from it) would lose the part they find by " + typeID +
                           "; to keep the identity that is in the folder now, write: identity " + typeID),
              std::string::npos) << one.err;
    EXPECT_EQ(identityOf(dir / "lib/Kisten/Typ.qbm"), typeID);

    // Allowed, the build says whom it cut off and how to give them their part back.
    const Outcome allowed = RunPart({"build-folder", dir / "src", dir / "lib", "--with", tmpl, "--allow-orphans"});
    EXPECT_EQ(allowed.status, 0) << allowed.err;
    // Read from the file, since the source of Typ still has no identity line and the build made
    // this one up.
    const std::string newType = identityOf(dir / "lib/Kisten/Typ.qbm");
    EXPECT_NE(newType, typeID);
    // With --allow-orphans the refusal turns into a warning in the past tense. It quotes both
    // identities, the new one now in the folder and typeID, which would bring the component its
    // parent back.
    EXPECT_NE(allowed.err.find("warning: " + dir / "src/Kisten/Typ.part" + ": " + dir / "lib/Kisten/Typ.qbm" +
                               " was replaced with a part of another identity, " + newType +
                               ", and 'Kisten/Meine Kiste.qbm' (derives from it) lost the part they found by " +
                               typeID + "; to give it back to them, build again with: identity " + typeID + "\n"),
              std::string::npos) << allowed.err;
    // The usual advice for a fresh identity must stay away here. It would say to keep the new one,
    // while the warning above says to return to the old.
    EXPECT_EQ(allowed.err.find("to keep the one it has now"), std::string::npos) << allowed.err;

    // With the identities the folder holds, the rebuild keeps them all.
    dir.Write("src/Kisten/Typ.part", "part Typ\nidentity " + newType + "\nparent Mirelo-Vorlage\n"
                                     "param coll_guid text unid-of Sammlung \"\"\nparam coll_name text \"Sammlung.qbm\" \"\"\n");
    // Typ is written with newType and the macro source still has otherMacro, both as the folder
    // holds them, so this run takes nothing away. Meine Kiste.qbm still looks for typeID, but it
    // lost that part in the build before and is not reported again.
    const Outcome kept = RunPart({"build-folder", dir / "src", dir / "lib", "--with", tmpl});
    EXPECT_EQ(kept.status, 0) << kept.err;
    EXPECT_EQ(kept.err, "");
}

// The checks of a collection macro warn, with the line, and the part is still built.
TEST(PartCommand, ACollectionMacroFaultIsAWarningWithItsLine)
{
    TempFolder dir;
    dir.Write("Sammlung.part", "part Sammlung\nparam qb_ptype text \"\" \"\"\nsection 2DSC <<END\n![MACRO_CALL\nEND\n");
    const Outcome o = RunPart({"build", dir / "Sammlung.part", dir / "Sammlung.qbm"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err.rfind("korvan part: warning: " + dir / "Sammlung.part" + ":4: the 2D script's \"[MACRO_CALL\" has "
                          "no \"MACRO_CALL]\" after it", 0), 0u) << o.err;
    LibPartFile part;
    std::string error;
    // Reading the file back shows that the warning did not stop the build from writing a part file
    // that can be read.
    EXPECT_TRUE(ReadLibPartFile(dir / "Sammlung.qbm", &part, &error)) << error;
}

// A source given to show is told apart from a damaged part file: Kaputt.qbm gets a fault about its
// header, this one gets the two commands that lead to what was wanted. The status is 1 in both
// cases, as the command line itself is in order.
TEST(PartCommand, ShowOnASourceSaysHowToBuildIt)
{
    TempFolder dir;
    dir.Write("Typ.part", "part Typ\n");
    const Outcome o = RunPart({"show", dir / "Typ.part"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "korvan part: " + dir / "Typ.part" + ": a part source, not a part file: it is shown as it is "
                     "written; `korvan part build " + dir / "Typ.part" + " OUT.qbm` builds it (with --with for the "
                     "parts it names), and `korvan part show OUT.qbm` shows what was built\n");
}

} // namespace
} // namespace kvhost
