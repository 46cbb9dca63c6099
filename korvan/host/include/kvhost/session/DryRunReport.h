// What a dry run (`korvan run --dry-run`) reports at its end, taken from what the
// session did: the writes the host kept in memory (Host::KeepWritesInMemory), the
// collection macros as the host holds them, and the add-on's debug lines.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "kvhost/services/Host.h"

namespace kvhost {

// One debug line of the add-on in its stable form
//     Mirelo: <kind> "<name>" (#<index>) <verb>: <reason>
// where "(#<index>)" is left out for a part the line names by name only (a collection
// macro), and ": <reason>" for a line that needs none. UTF-8.
struct AddOnLine {
    std::string kind;    // "container subtype", "component", "part", "collection macro"
    std::string name;
    int32_t index = 0;   // the library index, 0 when the line gives none
    std::string verb;    // "offered", "passed over", "left unwritten", ...; may be empty
    std::string reason;
    std::string text;    // the whole line
};
// False for a line not in that form.
bool ParseAddOnLine(const std::string& text, AddOnLine* line);

struct DryRunReport {
    static constexpr int kVersion = 1;  // of the JSON form, docs/dry-run-report.schema.json

    struct ContainerType {
        std::string name;
        int32_t index = 0;
        std::string macro;                    // its collection macro's file name
        int32_t macroIndex = 0;
        std::vector<std::string> components;  // the macro's value list, in order
    };
    struct PartWrite {
        int32_t index = 0;
        std::string name;   // the part's file name
        std::string place;  // where it lies (PartWhereabouts)
        bool added = false; // a new file
        std::string diff;   // of its source form (`show`), before and after
    };
    std::vector<std::string> libraries;
    std::vector<ContainerType> offered;
    std::vector<AddOnLine> passedOver;  // every other line of the add-on
    std::vector<std::string> otherLines;  // the add-on's lines in no stable form
    std::vector<PartWrite> writes;
    // What makes a session write nothing or refuses a write, and the build checks'
    // findings in the library's part files (LibraryChecks.h).
    std::vector<std::string> problems;
    std::vector<std::string> notes;

    // 2 when problems were found, else 1 when parts would be written, else 0.
    int Status() const { return !problems.empty() ? 2 : !writes.empty() ? 1 : 0; }
};

// The report of the session `host` ran, from the add-on's debug lines of its last
// whole-library refresh and after (`addOnLines`, UTF-8), with the problems and notes
// the session found besides the host's refused writes, what the library load missed and
// what the build checks find.
DryRunReport MakeDryRunReport(const Host& host, const std::vector<std::string>& libraries,
                              const std::vector<std::string>& addOnLines, std::vector<std::string> problems,
                              std::vector<std::string> notes);
void PrintDryRunReport(const DryRunReport& report, std::ostream& out);
// The JSON form (version 1): an object as docs/dry-run-report.schema.json describes it.
std::string DryRunReportJson(const DryRunReport& report);

} // namespace kvhost
