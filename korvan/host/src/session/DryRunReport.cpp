/*
 * Builds the report that closes a dry run, then prints it for a reader or as JSON.
 * MakeDryRunReport puts each line of the add-on through ParseAddOnLine and sorts it into offered
 * container types, passed-over lines or other lines. It then turns the writes the host kept in
 * memory into diffs and gathers the problems. PrintDryRunReport and DryRunReportJson read nothing
 * but the finished report, so both tell the same story. The host must still hold its library, kept
 * writes and journal when the report is made.
 */
#include "kvhost/session/DryRunReport.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <sstream>

#include "korvan/sdk/FourCC.h"
#include "kvhost/part/FileNames.h"
#include "kvhost/part/PartSource.h"
#include "kvhost/session/LibraryChecks.h"
#include "kvhost/session/PartListing.h"
#include "kvhost/text/UnifiedDiff.h"
#include "kvplatform/Texts.h"

namespace kvhost {

namespace {

const char kPrefix[] = "Mirelo: ";
// ParseAddOnLine takes the first kind the text starts with, so a kind that begins with another
// one's words would have to stand before it. MakeDryRunReport compares the parsed kind with
// "container subtype" letter by letter, so a change of that text has to be made there too.
const char* const kKinds[] = {"container subtype", "component", "part", "collection macro"};

// The value list of a collection macro as the host holds it: the names its master
// script gives the array the add-on writes there ("pt[1]= "Regal Buche""), in order.
std::vector<std::string> ValueList(const LibPartFile& macro)
{
    std::vector<std::string> names;
    const PartSection* master = macro.Find(kvsdk::kSectMasterScript);
    if (master == nullptr)
        return names;
    // The script ends at the first NUL; without one, find gives npos and substr keeps the whole
    // content.
    std::string text(master->content.begin(), master->content.end());
    std::istringstream lines(CHCp1252ToUtf8(text.substr(0, text.find('\0'))));
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, 3, "pt[") != 0)
            continue;
        // The name is what stands between the first two quotes: pt[1]= "Regal Buche" gives Regal
        // Buche. The subscript is not read, so the order is that of the script's lines. A missing
        // opening quote carries npos over into close, and the line is skipped.
        const size_t open = line.find('"');
        const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close != std::string::npos)
            names.push_back(line.substr(open + 1, close - open - 1));
    }
    return names;
}

std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20) {
            // Room for the backslash, the u, four hex digits and the closing NUL, 7 characters in
            // all.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

std::string Strings(const std::vector<std::string>& texts)
{
    std::string out = "[";
    for (size_t i = 0; i < texts.size(); ++i)
        out += (i ? ", " : "") + Quoted(texts[i]);
    return out + "]";
}

} // namespace

// Walks the text with `at`, from prefix to kind, quoted name, optional index and the rest. Mirelo:
// container subtype "Regal" (#12) offered: its macro gives kind "container subtype", name Regal,
// index 12, verb "offered" and reason "its macro". *line is assigned only once the whole text has
// parsed, so a false return leaves it as it was.
bool ParseAddOnLine(const std::string& text, AddOnLine* line)
{
    if (text.compare(0, sizeof kPrefix - 1, kPrefix) != 0)
        return false;
    size_t at = sizeof kPrefix - 1;
    const auto kind = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const char* k) {
        return text.compare(at, std::char_traits<char>::length(k), k) == 0;
    });
    if (kind == std::end(kKinds))
        return false;
    at += std::char_traits<char>::length(*kind);
    // The blank and quote right after the kind also turn away longer words: "parts" matches the
    // kind "part" but fails here.
    if (text.compare(at, 2, " \"") != 0)
        return false;
    const size_t close = text.find('"', at + 2);
    if (close == std::string::npos)
        return false;
    AddOnLine parsed;
    parsed.kind = *kind;
    parsed.name = text.substr(at + 2, close - at - 2);
    at = close + 1;
    if (text.compare(at, 3, " (#") == 0) {
        const size_t end = text.find(')', at);
        if (end == std::string::npos)
            return false;
        parsed.index = std::atoi(text.c_str() + at + 3);
        at = end + 1;
    }
    // "<verb>: <reason>", ": <reason>" or "<verb>"
    std::string rest = text.substr(at);
    if (!rest.empty() && rest[0] == ' ')
        rest.erase(0, 1);
    // With ": reason" the colon is found at 0 and the verb stays empty. With no ": " at all, find
    // gives npos, the whole rest becomes the verb and the reason is empty; a colon left at the
    // very end, as in "skipped:", is then taken off the verb.
    const size_t colon = rest.find(": ");
    parsed.verb = rest.substr(0, colon);
    if (!parsed.verb.empty() && parsed.verb.back() == ':')
        parsed.verb.pop_back();
    parsed.reason = colon == std::string::npos ? std::string() : rest.substr(colon + 2);
    parsed.text = text;
    *line = parsed;
    return true;
}

DryRunReport MakeDryRunReport(const Host& host, const std::vector<std::string>& libraries,
                              const std::vector<std::string>& addOnLines, std::vector<std::string> problems,
                              std::vector<std::string> notes)
{
    DryRunReport report;
    report.libraries = libraries;
    // A later line about the same part tells its state now: it replaces the earlier.
    std::vector<AddOnLine> lines;
    for (const std::string& text : addOnLines) {
        AddOnLine line;
        if (!ParseAddOnLine(text, &line)) {
            // Lines that do not parse are kept as they came, each text once.
            if (std::find(report.otherLines.begin(), report.otherLines.end(), text) == report.otherLines.end())
                report.otherLines.push_back(text);
            continue;
        }
        // An index is enough to tell that two lines of one kind mean the same part. Without one
        // (index 0) the name and the verb must match as well, so two different verbs about an
        // unnumbered part both stay. The newer line takes the older one's place in the list, so
        // the order is that of first mention.
        auto same = std::find_if(lines.begin(), lines.end(), [&](const AddOnLine& known) {
            return known.kind == line.kind && known.index == line.index &&
                   (line.index != 0 || (known.name == line.name && known.verb == line.verb));
        });
        if (same != lines.end())
            *same = line;
        else
            lines.push_back(line);
    }
    for (const AddOnLine& line : lines) {
        // Only a container subtype whose verb is exactly "offered" becomes an offered type.
        // Everything else goes to the passed-over lines, an offered component or part included.
        if (line.kind != "container subtype" || line.verb != "offered") {
            report.passedOver.push_back(line);
            continue;
        }
        // "its collection macro "<file>" (#<index>)"
        DryRunReport::ContainerType type{line.name, line.index, {}, 0, {}};
        // The macro's file and index are read from the reason independently: if either is missing,
        // the file stays empty or the index 0, and the type is still reported.
        const size_t open = line.reason.find('"');
        const size_t close = open == std::string::npos ? open : line.reason.find('"', open + 1);
        const size_t number = line.reason.find("(#");
        if (close != std::string::npos)
            type.macro = line.reason.substr(open + 1, close - open - 1);
        if (number != std::string::npos)
            type.macroIndex = std::atoi(line.reason.c_str() + number + 2);
        // The components come from the macro as the library holds it at the end of the session,
        // not from the `before` of a kept write.
        if (const LibraryPart* macro = host.Library().Get(type.macroIndex))
            type.components = ValueList(macro->file);
        report.offered.push_back(type);
    }

    // A kept write without `before` is a part that was not there earlier and counts as added. A
    // path that no longer leads to a loaded part is left out of the report.
    for (const auto& [path, kept] : host.KeptWrites()) {
        const int32_t index = host.Library().FindByPath(path);
        const LibraryPart* part = host.Library().Get(index);
        if (part == nullptr)
            continue;
        const std::string name = CHCp1252ToUtf8(part->Name());
        DryRunReport::PartWrite write{index, CHCp1252ToUtf8(part->fileName), PartWhereabouts(host, *part),
                                      !kept.before.has_value(), {}};
        // Both sides are printed under the part's present name, so the name alone makes no
        // difference between them. An added part is compared with an empty text and "/dev/null",
        // the usual way for a unified diff to show a new file.
        write.diff = UnifiedDiff(kept.before ? PrintPartSource(*kept.before, name) : std::string(),
                                 PrintPartSource(kept.part.file, name),
                                 kept.before ? "a/" + write.place : std::string("/dev/null"), "b/" + write.place);
        report.writes.push_back(write);
    }
    // The kept writes come in the order of their container; the report lists them by library
    // index.
    std::sort(report.writes.begin(), report.writes.end(),
              [](const DryRunReport::PartWrite& a, const DryRunReport::PartWrite& b) { return a.index < b.index; });

    // The caller's own problems stay first, followed by the paths that could not be read, the
    // refused writes and the findings of the build checks. Each gets a lead-in that tells its
    // source, since the report holds them all in one list of texts.
    for (const UnreadPath& unread : host.Library().UnreadPaths())
        problems.push_back("the library was not read whole: '" + PrintableName(unread.path) + "' " + unread.why);
    for (const WriteRefused& refused : host.Journal().refusals)
        problems.push_back("a write was refused: " + refused.message);
    for (const std::string& finding : LibraryCheckFindings(host))
        problems.push_back("the build checks find: " + finding);
    report.problems = std::move(problems);
    report.notes = std::move(notes);
    return report;
}

void PrintDryRunReport(const DryRunReport& report, std::ostream& out)
{
    out << "dry run report (nothing was written):\n";
    out << "  container types offered: " << report.offered.size() << "\n";
    for (const DryRunReport::ContainerType& type : report.offered) {
        out << "    \"" << type.name << "\" (#" << type.index << "): collection macro \"" << type.macro << "\" (#"
            << type.macroIndex << ") calls " << type.components.size()
            << (type.components.size() == 1 ? " component" : " components") << "\n";
        for (size_t i = 0; i < type.components.size(); ++i)
            out << "      " << i + 1 << ". " << type.components[i] << "\n";
    }
    out << "  what the add-on says of the parts it passed over, did not offer or wrote: "
        << report.passedOver.size() + report.otherLines.size() << "\n";
    for (const AddOnLine& line : report.passedOver)
        out << "    " << line.text << "\n";
    for (const std::string& line : report.otherLines)
        out << "    " << line << "\n";
    out << "  parts that would be written: " << report.writes.size() << "\n";
    for (const DryRunReport::PartWrite& write : report.writes) {
        out << "    #" << write.index << " " << write.place << (write.added ? " (new)" : "") << "\n";
        // A write can leave the printed form as it was. It still counts as a part that would be
        // written, so a line stands in for the empty diff.
        std::istringstream lines(write.diff.empty() ? std::string("(its readable form stays the same)\n")
                                                    : write.diff);
        for (std::string line; std::getline(lines, line);)
            out << "      " << line << "\n";
    }
    out << "  problems: " << report.problems.size() << "\n";
    for (const std::string& problem : report.problems)
        out << "    " << problem << "\n";
    for (const std::string& note : report.notes)
        out << "  note: " << note << "\n";
    out << "dry run status: " << report.Status() << " ("
        << (report.Status() == 2   ? "problems found"
            : report.Status() == 1 ? "parts would be written"
                                   : "nothing would change")
        << ")\n";
}

std::string DryRunReportJson(const DryRunReport& report)
{
    std::ostringstream out;
    out << "{\n  \"version\": " << DryRunReport::kVersion << ",\n  \"status\": " << report.Status()
        << ",\n  \"libraries\": " << Strings(report.libraries) << ",\n  \"containerTypes\": [";
    for (size_t i = 0; i < report.offered.size(); ++i) {
        const DryRunReport::ContainerType& type = report.offered[i];
        // Names and other texts go through Quoted, since a quote or backslash in one would break
        // the JSON.
        out << (i ? "," : "") << "\n    {\"name\": " << Quoted(type.name) << ", \"index\": " << type.index
            << ", \"macro\": " << Quoted(type.macro) << ", \"macroIndex\": " << type.macroIndex
            << ", \"components\": " << Strings(type.components) << "}";
    }
    // An empty list closes on the same line as []; otherwise the bracket goes on a line of its
    // own.
    out << (report.offered.empty() ? "" : "\n  ") << "],\n  \"addOnLines\": [";
    for (size_t i = 0; i < report.passedOver.size(); ++i) {
        const AddOnLine& line = report.passedOver[i];
        // Index 0 means that the add-on's line gave no number, and is written as null.
        out << (i ? "," : "") << "\n    {\"kind\": " << Quoted(line.kind) << ", \"name\": " << Quoted(line.name)
            << ", \"index\": " << (line.index ? std::to_string(line.index) : std::string("null"))
            << ", \"verb\": " << Quoted(line.verb) << ", \"reason\": " << Quoted(line.reason)
            << ", \"text\": " << Quoted(line.text) << "}";
    }
    out << (report.passedOver.empty() ? "" : "\n  ") << "],\n  \"otherLines\": " << Strings(report.otherLines)
        << ",\n  \"writes\": [";
    for (size_t i = 0; i < report.writes.size(); ++i) {
        const DryRunReport::PartWrite& write = report.writes[i];
        out << (i ? "," : "") << "\n    {\"index\": " << write.index << ", \"name\": " << Quoted(write.name)
            << ", \"place\": " << Quoted(write.place) << ", \"added\": " << (write.added ? "true" : "false")
            << ", \"diff\": " << Quoted(write.diff) << "}";
    }
    out << (report.writes.empty() ? "" : "\n  ") << "],\n  \"problems\": " << Strings(report.problems)
        << ",\n  \"notes\": " << Strings(report.notes) << "\n}\n";
    return out.str();
}

} // namespace kvhost
