// The two flows of the add-on that write the library, on the example library, and
// what a clean run of each does to it: the whole-library refresh of the library as
// built from its part sources, and a complete save command (menu, type dialog, name,
// save, collection macro update, note) on the library as the start-up refresh left
// it. Runs under faults are judged against the clean run.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AddOnRun.h"

namespace robustness {

enum class Flow { Refresh, Save };
// The example library, or that with eight more shelves, so that the shelf
// container's member list is full and the component the save adds makes it grow, or
// that with a container type of lamps that has no components yet.
enum class Library { Example, Crowded, WithEmptyMacro };

const char* FlowName(Flow flow);
void PrintTo(Flow flow, std::ostream* out);  // for test names

extern const char kComponent[];  // the file the save command writes

// The folder a flow starts from; built once per process.
const std::string& StartFolder(Flow flow, Library library);
// The add-on started on `copy` as the flow expects it.
std::unique_ptr<AddOnRun> StartRun(Flow flow, const kvtest::TestLibrary& copy);
void RunFlow(Flow flow, AddOnRun& run);

// The cannot-overwrite warnings: the refresh's, and the save's after saving.
enum class Alert { Saved, InternalError, NothingSelected, MembersIncomplete, MacroNotWritten, MacroNotWrittenAfterSave, Other };
Alert Classify(const KV::AlertView& alert);

// What a clean run of a flow does to the library.
struct Reference {
    FolderBytes before;
    FolderBytes after;
    std::vector<AddOnRun::WrittenFile> written;  // in the order written
};
const Reference& CleanRun(Flow flow, Library library);

// What a failure may leave different from a clean run, as the add-on documents it.
struct Tolerance {
    // 'APPL' failed: the header comment gives the host's version as 0. It is never
    // compared, so it stays until the macro is rewritten for another reason.
    bool anyVersion = false;
    // A section write was not stored: other sections may still be written, so a macro
    // holds some sections as before and some as the clean run wrote them; the update
    // warns that it could not write the macro, and the next one writes it again.
    bool mixedSections = false;
};

// Every file as before or as the clean run wrote it at some moment; no file gone, and
// none added that the clean run does not write (such as a stray temporary file).
void ExpectNoTornOrStrayFiles(const Reference& reference, const FolderBytes& files, const Tolerance& tolerance);
// The library as the clean run had it after its first `writes` writes.
FolderBytes AfterWrites(const Reference& reference, size_t writes);
// Whether `bytes` is what the clean run left at `path` at some moment.
bool WrittenByCleanRun(const Reference& reference, const std::string& path, const std::vector<uint8_t>& bytes,
                       const Tolerance& tolerance);
// Whether two states of the library are the same, a new file's identity aside.
bool SameFiles(const Reference& reference, const FolderBytes& a, const FolderBytes& b);
// Whether the file at `path` is as the clean run left it.
bool SameAsCleanEnd(const Reference& reference, const std::string& path, const FolderBytes& files,
                    const Tolerance& tolerance);
// After a refresh without faults the library is where the clean run left it. A saved
// selection that the save did not turn into a component stays what the host saved,
// and then no collection macro calls it.
void ExpectRecovered(Flow flow, const Reference& reference, const FolderBytes& files, const Tolerance& tolerance);

} // namespace robustness
