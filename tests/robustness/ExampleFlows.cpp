/*
 * Prepares the libraries the flows start from, runs each flow once without faults, and compares
 * other runs with that result. Libraries are built on first use, and each run works on a copy, so
 * the starting folders stay unchanged. CleanRun keeps the files before and after a flow and each
 * write between them; the comparison functions then accept a file as before, as after or as at
 * some write, within the given tolerance. Building a library or a reference starts an add-on run
 * of its own, so the first request for either must come while no other run is alive.
 */
#include "ExampleFlows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <optional>

#include "TestLibrary.h"
#include "korvan/sdk/FourCC.h"
#include "kvhost/part/LibPartFile.h"
#include "kvplatform/DG.h"

namespace robustness {

// The name given in kSaveAnswers with the part extension, at the top of the library folder; the
// two must change together.
const char kComponent[] = "Mein Regal.qbm";

namespace {

const char kPlan[] = MIRELO_SOURCE_DIR "/examples/Wohnzimmer.plan";
// The answers are UTF-8 (\xC3\xA4 is one letter), while the alert texts in Classify hold one byte
// per umlaut, such as \xFC.
const std::vector<std::string> kSaveAnswers = {"select Regal-Container", "click Ausw\xC3\xA4hlen",
                                               "name Mein Regal"};

// The libraries the flows start from, built once per process: the example library
// from its part sources; the same after the start-up refresh, where the save command
// starts; and that with eight more shelves, so that the shelf container's member list
// is full and the component the save adds makes it grow.
struct Libraries {
    // The built libraries are what a refresh starts from. The started ones are refreshed copies of
    // them, made only after their sources are complete, hence the pointers.
    kvtest::TestLibrary built;
    kvtest::TestLibrary crowdedBuilt;
    kvtest::TestLibrary emptyMacroBuilt;
    std::unique_ptr<kvtest::TestLibrary> started;
    std::unique_ptr<kvtest::TestLibrary> crowdedStarted;
    std::unique_ptr<kvtest::TestLibrary> emptyMacroStarted;
};

// A container type of lamps and its collection macro, which calls no component yet.
void AddLampType(kvtest::TestLibrary& library)
{
    // The macro's 3DSC holds just a comment line, so there is no component call in it for the
    // add-on to find.
    library.AddSource("Leuchten/Leuchten-Sammlung.qbm",
                      "part Leuchten-Sammlung\n"
                      "section 2DSC <<END\n![MACRO_CALL\n!call \"Leuchte.qbm\" parameters A=A, B=B\n!MACRO_CALL]\nEND\n"
                      "section 3DSC <<END\n! Wird vom Mirelo Add-On geschrieben.\nEND\n"
                      "section 1DSC\nsection VLSC\n");
    // The container points to its macro twice, by identity in coll_guid and by file name in
    // coll_name, so renaming the macro means changing both.
    library.AddSource("Leuchten/Leuchten-Container.qbm",
                      "part Leuchten-Container\nparent Mirelo-Vorlage\n"
                      "section 2DSC <<END\nrect2 0, 0, A, B\nEND\n"
                      "param A length 0.4 \"Breite\"\nparam B length 0.4 \"Tiefe\"\n"
                      "param ZZYZX length 1.6 \"Hoehe\"\n"
                      "param coll_guid text unid-of Leuchten-Sammlung \"GUID des passenden Sammel-Macro\"\n"
                      "param coll_name text \"Leuchten-Sammlung.qbm\" \"Name des passenden Sammel-Macro\"\n");
}

std::unique_ptr<kvtest::TestLibrary> Started(const kvtest::TestLibrary& library)
{
    // Works on a copy, because the refresh rewrites files and the built library must stay as it
    // was for the refresh flow. The run ends with this function, which lets the next one start.
    auto started = std::make_unique<kvtest::TestLibrary>(kvtest::CopyOf{library.Folder()});
    AddOnRun run(started->Folder(), "");
    run.WholeLibraryNotification();
    return started;
}

Libraries& ExampleLibraries()
{
    // A static local, so the work is done once, and the folder names handed out by StartFolder
    // stay valid until the process ends. The three Started calls run one after another, as only
    // one add-on run may exist at a time.
    static const std::unique_ptr<Libraries> libraries = [] {
        auto made = std::make_unique<Libraries>();
        made->built.AddSourceFolder(MIRELO_SOURCE_DIR "/examples/library");
        made->crowdedBuilt.AddSourceFolder(MIRELO_SOURCE_DIR "/examples/library");
        for (int i = 1; i <= 8; ++i)
            made->crowdedBuilt.AddSource("Regale/Regal Nr " + std::to_string(i) + ".qbm",
                                         "part \"Regal Nr " + std::to_string(i) +
                                             "\"\nparent Regal-Container\nancestor Mirelo-Vorlage\n"
                                             "section 2DSC <<END\nrect2 0, 0, A, B\nEND\n");
        made->emptyMacroBuilt.AddSourceFolder(MIRELO_SOURCE_DIR "/examples/library");
        AddLampType(made->emptyMacroBuilt);
        made->started = Started(made->built);
        made->crowdedStarted = Started(made->crowdedBuilt);
        made->emptyMacroStarted = Started(made->emptyMacroBuilt);
        return made;
    }();
    return *libraries;
}

} // namespace

const char* FlowName(Flow flow)
{
    return flow == Flow::Refresh ? "Refresh" : "Save";
}

void PrintTo(Flow flow, std::ostream* out)
{
    *out << FlowName(flow);
}

const std::string& StartFolder(Flow flow, Library library)
{
    Libraries& all = ExampleLibraries();
    switch (library) {
    case Library::Example: return flow == Flow::Refresh ? all.built.Folder() : all.started->Folder();
    case Library::Crowded: return flow == Flow::Refresh ? all.crowdedBuilt.Folder() : all.crowdedStarted->Folder();
    // Leaves the switch for the return below, so that the function ends in a return whatever the
    // value.
    case Library::WithEmptyMacro:
        break;
    }
    return flow == Flow::Refresh ? all.emptyMacroBuilt.Folder() : all.emptyMacroStarted->Folder();
}

void RunFlow(Flow flow, AddOnRun& run)
{
    if (flow == Flow::Refresh)
        run.WholeLibraryNotification();
    else
        run.SaveCommand(kSaveAnswers);
}

std::unique_ptr<AddOnRun> StartRun(Flow flow, const kvtest::TestLibrary& copy)
{
    // Only the save command needs a plan, since it works on a selection in it; the refresh gets an
    // empty path and reads none.
    auto run = std::make_unique<AddOnRun>(copy.Folder(), flow == Flow::Save ? kPlan : "");
    if (flow == Flow::Save)
        run->WholeLibraryNotification();  // the catalogue as the session's start leaves it
    // From here the journal holds the flow's own calls, without those of loading and starting. The
    // run's Written() list is not cleared by this.
    run->Host().Journal().Clear();
    return run;
}


// Tells alerts apart by kind and exact text, so a change of wording in the add-on has to be
// repeated here; otherwise the alert comes out as Other.
Alert Classify(const KV::AlertView& alert)
{
    // An alert without a title or large text holds an empty optional, which equals no string, so
    // it does not match.
    auto is = [&](int16_t kind, const char* title, const std::string& largeText) {
        return alert.kind == kind && alert.title == std::optional<std::string>(title) &&
               alert.largeText == std::optional<std::string>(largeText);
    };
    if (is(kDGAlertNote, "Kommentar",
           std::string("Das neue eigene Objekt \"") + kComponent +
               "\" wird in den Einstellungsdialogen der passenden Objekte verf\xFCgbar sein."))
        return Alert::Saved;
    if (is(kDGAlertError, "Fehler!", "Interner Add-On Fehler!") &&
        alert.smallText == std::optional<std::string>("Mirelo Add-On beendet."))
        return Alert::InternalError;
    if (is(kDGAlertNote, "Kommentar",
           "Um diese Funktion zu nutzen, m\xFCssen Sie zuerst ein oder mehrere Elemente ausw\xE4hlen."))
        return Alert::NothingSelected;
    // Compares just the beginning, because the rest of the text may vary; the title is not looked
    // at. The presence of the text is tested before it is read.
    if (alert.kind == kDGAlertWarning && alert.largeText &&
        alert.largeText->rfind("Die Komponenten dieses Typs konnten nicht alle gelesen werden.", 0) == 0)
        return Alert::MembersIncomplete;
    // The literal is split after \xFC because a hex escape takes in all hex digits that follow,
    // and the "be" of the next word would become part of it. In "verf\xFCgbar" the g ends the
    // escape by itself. The text stops at the opening quote, so a warning about any macro matches.
    const std::string refreshWarning = "Das Mirelo Add-On kann dieses Macro nicht \xFC" "berschreiben:\r\n\"";
    if (alert.kind == kDGAlertWarning && alert.title == std::optional<std::string>("Warnung!") &&
        alert.largeText.value_or("").rfind(refreshWarning, 0) == 0)
        return Alert::MacroNotWritten;
    // Differs from the refresh's warning by "Das Add-On" in place of "Das Mirelo Add-On", and
    // matches for the shelf macro alone, the one the save flow updates.
    if (is(kDGAlertWarning, "Warnung!", "Das Add-On kann dieses Macro nicht \xFC" "berschreiben:\r\n\"Regale-Sammlung.qbm\""))
        return Alert::MacroNotWrittenAfterSave;
    return Alert::Other;
}

// The result is kept per flow and library. References to it stay valid as more are added, because
// a std::map does not move its elements. The expectations inside run on the first call only, so a
// failure shows up in the test that happened to ask first.
const Reference& CleanRun(Flow flow, Library library)
{
    static std::map<std::pair<Flow, Library>, Reference> references;
    auto found = references.find({flow, library});
    if (found != references.end())
        return found->second;
    Reference reference;
    kvtest::TestLibrary copy(kvtest::CopyOf{StartFolder(flow, library)});
    reference.before = copy.Files();
    {
        // The inner block ends the run before the files are read again, so that `after` includes
        // whatever stopping the add-on may write.
        std::unique_ptr<AddOnRun> run = StartRun(flow, copy);
        RunFlow(flow, *run);
        reference.written = run->Written();
        const std::vector<KV::AlertView> alerts = run->Alerts();
        // A clean save shows one alert, the note that the object was saved; a clean refresh shows
        // none.
        EXPECT_EQ(alerts.size(), flow == Flow::Save ? 1u : 0u);
        for (const KV::AlertView& alert : alerts)
            EXPECT_EQ(Classify(alert), Alert::Saved);
    }
    reference.after = copy.Files();
    // If the flow changed nothing, before and after would be equal and the comparisons with them
    // could not tell a failed run from a good one.
    EXPECT_NE(reference.after, reference.before) << "the clean run changes the library";
    if (flow == Flow::Save) {
        EXPECT_EQ(reference.after.count(kComponent), 1u);
    }
    return references.emplace(std::make_pair(flow, library), std::move(reference)).first->second;
}

namespace {

bool IsNewFile(const Reference& reference, const std::string& path)
{
    // Decided by the reference, not by the run under test, so both sides of a comparison are
    // treated alike.
    return reference.before.count(path) == 0;
}

// A part file with what a comparison leaves out cleared: a new file's identity (the
// host gives a saved selection a new one every time), and with `anyVersion` the
// version in the add-on's header comments.
std::vector<uint8_t> Comparable(const std::vector<uint8_t>& bytes, bool newFile, bool anyVersion)
{
    // With nothing to leave out, the comparison is byte for byte, without decoding.
    if (!newFile && !anyVersion)
        return bytes;
    kvhost::LibPartFile part;
    std::string error;
    // Bytes that cannot be decoded, such as a torn file, are compared as they are.
    if (!kvhost::DecodeLibPartFile(bytes, "", &part, &error))
        return bytes;
    if (newFile)
        part.unID = kvhost::UnID{};
    if (anyVersion) {
        const std::string line = "!\tVersion\t: ";
        for (kvhost::PartSection& section : part.sections) {
            std::string text(section.content.begin(), section.content.end());
            // Removes what follows the label up to the line end and keeps the newline. With the
            // 12-character label at 0 and "27\n" behind it, digits is 12, the newline is at 14,
            // and two characters go. Without a newline the rest of the text is erased. The search
            // resumes at at + 1, so further headers in the section are handled too.
            for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
                const size_t digits = at + line.size();
                text.erase(digits, text.find('\n', digits) - digits);
            }
            section.content.assign(text.begin(), text.end());
        }
    }
    return kvhost::EncodeLibPartFile(part);
}

// Whether `have` is `want` (both at `path`) with what the tolerance allows.
bool SameFile(const Reference& reference, const std::string& path, const std::vector<uint8_t>& have,
              const std::vector<uint8_t>& want, const Tolerance& tolerance)
{
    const bool newFile = IsNewFile(reference, path);
    return Comparable(have, newFile, tolerance.anyVersion) == Comparable(want, newFile, tolerance.anyVersion);
}

// Whether every section of `have` is one of `before` or of `after`, with the same
// identity and number of sections as `after`.
bool SectionsFromEither(const std::vector<uint8_t>& have, const std::vector<uint8_t>& before,
                        const std::vector<uint8_t>& after)
{
    // In the order have, before, after: index 0 is judged against 1 and 2.
    kvhost::LibPartFile parts[3];
    std::string error;
    const std::vector<uint8_t>* bytes[3] = {&have, &before, &after};
    for (int i = 0; i < 3; ++i)
        if (!kvhost::DecodeLibPartFile(*bytes[i], "", &parts[i], &error))
            return false;
    // Identity and section count come from `after` alone; only the contents may come from either
    // side.
    if (parts[0].unID != parts[2].unID || parts[0].sections.size() != parts[2].sections.size())
        return false;
    // Sections are matched by code, each on its own: a macro with its 2DSC as before and its 3DSC
    // as after passes, but one section with a mixture of both contents does not.
    for (const kvhost::PartSection& section : parts[0].sections) {
        auto same = [&](const kvhost::LibPartFile& other) {
            const kvhost::PartSection* found = other.Find(section.code);
            return found != nullptr && found->content == section.content;
        };
        if (!same(parts[1]) && !same(parts[2]))
            return false;
    }
    return true;
}

} // namespace

bool WrittenByCleanRun(const Reference& reference, const std::string& path, const std::vector<uint8_t>& bytes,
                       const Tolerance& tolerance)
{
    // Looks at each recorded write, not just the last, so a file that the flow writes more than
    // once may be in any of those states.
    return std::any_of(reference.written.begin(), reference.written.end(), [&](const AddOnRun::WrittenFile& write) {
        return write.path == path && SameFile(reference, path, bytes, write.bytes, tolerance);
    });
}

FolderBytes AfterWrites(const Reference& reference, size_t writes)
{
    // Replays the writes over the starting files, a later write to a path replacing the earlier
    // one. With writes = 0 this is `before`; a number beyond the recorded writes applies them all.
    FolderBytes files = reference.before;
    for (size_t i = 0; i < writes && i < reference.written.size(); ++i)
        files[reference.written[i].path] = reference.written[i].bytes;
    return files;
}

bool SameFiles(const Reference& reference, const FolderBytes& a, const FolderBytes& b)
{
    // With equal sizes, finding each path of `a` in `b` is enough to show that neither has a file
    // the other lacks.
    if (a.size() != b.size())
        return false;
    for (const auto& [path, bytes] : a) {
        auto other = b.find(path);
        const bool newFile = IsNewFile(reference, path);
        if (other == b.end() || Comparable(bytes, newFile, false) != Comparable(other->second, newFile, false))
            return false;
    }
    return true;
}

bool SameAsCleanEnd(const Reference& reference, const std::string& path, const FolderBytes& files,
                    const Tolerance& tolerance)
{
    auto have = files.find(path);
    auto want = reference.after.find(path);
    // A file missing from both sides counts as the same, a file missing from one does not.
    if (have == files.end() || want == reference.after.end())
        return have == files.end() && want == reference.after.end();
    return SameFile(reference, path, have->second, want->second, tolerance);
}

void ExpectNoTornOrStrayFiles(const Reference& reference, const FolderBytes& files, const Tolerance& tolerance)
{
    for (const auto& [path, bytes] : reference.before)
        EXPECT_EQ(files.count(path), 1u) << path << " is gone";
    for (const auto& [path, bytes] : files) {
        auto old = reference.before.find(path);
        const bool asBefore = old != reference.before.end() && old->second == bytes;
        // Mixed sections are allowed only for a file that existed before. The `at` throws if the
        // clean run had removed that file, so this relies on flows that delete nothing.
        const bool mixed = tolerance.mixedSections && old != reference.before.end() &&
                           SectionsFromEither(bytes, old->second, reference.after.at(path));
        EXPECT_TRUE(asBefore || mixed || WrittenByCleanRun(reference, path, bytes, tolerance))
            << path << " is neither as before nor as a clean run writes it";
    }
}

void ExpectRecovered(Flow flow, const Reference& reference, const FolderBytes& files, const Tolerance& tolerance)
{
    // A refresh is always held to the clean end. For a save the component decides: if it is as the
    // clean run left it, the other files must be too; if not, they must be as before, so that no
    // macro is left calling a component that was not made.
    const bool componentMade = flow == Flow::Refresh || SameAsCleanEnd(reference, kComponent, files, tolerance);
    for (const auto& [path, bytes] : reference.after) {
        // Skipped because the line above has already judged it, and a selection that did not
        // become a component may stay as the host saved it.
        if (flow == Flow::Save && path == kComponent)
            continue;
        // The `before.at` needs the component to be the only file a save adds; another new path
        // would make it throw. Files that are not in `after` are not looked at here but by
        // ExpectNoTornOrStrayFiles.
        const bool recovered = componentMade ? SameAsCleanEnd(reference, path, files, tolerance)
                                             : files.count(path) && files.at(path) == reference.before.at(path);
        EXPECT_TRUE(recovered) << path << " is not " << (componentMade ? "as after a clean run" : "as before");
    }
}

} // namespace robustness
