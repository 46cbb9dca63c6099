/*
 * Describes library parts for people: where a part lives, what its parent is called, a table of
 * the loaded parts and their count. FindPartForUser goes the other way, from what a user typed to
 * a library index. Indices run from 1 to Count() and may have gaps, so each loop checks what Get
 * returns.
 */
#include "kvhost/session/PartListing.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <ostream>

#include "kvhost/system/Path.h"
#include "kvplatform/TerminalText.h"
#include "kvplatform/Texts.h"
#include "kvplatform/IO.h"

namespace kvhost {

std::string PartParentName(const Host& host, const LibraryPart& part)
{
    auto parent = part.Parent();
    if (!parent)
        return "-";
    const LibraryPart* found = host.Library().Get(host.Library().FindByUnID(*parent));
    return found ? CHCp1252ToUtf8(found->Name()) : UnIDText(*parent);
}

// The result is UTF-8. For a file it is the path below the first library folder that contains it,
// or the full path if none does.
std::string PartWhereabouts(const Host& host, const LibraryPart& part)
{
    switch (part.origin) {
    case LibraryPart::Origin::BuiltIn: return "(built into the host)";
    case LibraryPart::Origin::Embedded: return "(embedded in the add-on, FILE " + std::to_string(part.embeddedNumber) + ")";
    case LibraryPart::Origin::File: break;
    }
    for (const std::string& folder : host.Library().Folders()) {
        // The comparison works on path components without touching the disk. With the folder lib,
        // lib/doors/a.qbm gives doors/a.qbm, while lib2/a.qbm gives ../lib2/a.qbm and is rejected,
        // which a plain prefix test would let through. An empty result means that no relative path
        // exists.
        Path relative = IO::PathFromUtf8(part.path).lexically_relative(IO::PathFromUtf8(NormalPartPath(folder)));
        if (!relative.empty() && *relative.begin() != "..")
            return IO::Utf8FromPath(relative);
    }
    return part.path;
}

void ListParts(const Host& host, std::ostream& out)
{
    // Columns as wide as their widest cell, measured in terminal cells, so that long
    // names and files leave the next column in line; names get room for the 31
    // characters a part's name field holds. The parent comes last: a parent that is
    // not loaded is shown by its unique ID, 77 characters.
    const LoadedLibrary& library = host.Library();
    std::vector<std::array<std::string, 4>> rows = {{"#", "name", "file", "parent"}};
    for (int32_t index = 1; index <= library.Count(); ++index) {
        // The name is still Windows-1252 here and the other two cells are UTF-8, hence the
        // different calls. A gap gets no row, and the parts after it keep their numbers.
        if (const LibraryPart* part = library.Get(index))
            rows.push_back({std::to_string(index), KV::ForTerminal(part->Name()),
                            KV::Utf8ForTerminal(PartWhereabouts(host, *part)),
                            KV::Utf8ForTerminal(PartParentName(host, *part))});
    }
    std::array<size_t, 3> widths{4, 31, 0};
    for (const auto& row : rows)
        for (size_t column = 0; column < widths.size(); ++column)
            widths[column] = std::max(widths[column], KV::TerminalWidth(row[column]));
    for (const auto& row : rows) {
        out << " ";
        for (size_t column = 0; column < widths.size(); ++column)
            out << " " << KV::PadToWidth(row[column], widths[column]);
        out << " " << row[3] << "\n";
    }
}

std::string PartCount(const LoadedLibrary& library)
{
    int32_t loaded = 0;
    for (int32_t index = 1; index <= library.Count(); ++index)
        loaded += library.Get(index) != nullptr;
    // With a Count() of 12 and 10 parts loaded: "10 parts (2 indices left empty by files that have
    // gone)".
    std::string text = std::to_string(loaded) + (loaded == 1 ? " part" : " parts");
    if (const int32_t empty = library.Count() - loaded; empty > 0)
        text += " (" + std::to_string(empty) + (empty == 1 ? " index" : " indices") +
                " left empty by files that have gone)";
    return text;
}

int32_t FindPartForUser(const Host& host, const std::string& which)
{
    // A leading # always means an index and never falls back to a file name. The digits must reach
    // the end of the text: "#12" can find part 12, while "#12x" and "#" give 0, the result for no
    // such part.
    if (!which.empty() && which[0] == '#') {
        int32_t index = 0;
        auto [ptr, ec] = std::from_chars(which.data() + 1, which.data() + which.size(), index);
        bool whole = ec == std::errc() && ptr == which.data() + which.size();
        return whole && host.Library().Get(index) ? index : 0;
    }
    std::string name = CHUtf8ToCp1252(which);
    // The name as typed goes first, so an exact file name wins over the same name with .qbm added.
    int32_t index = host.Library().FindByFileName(name);
    return index ? index : host.Library().FindByFileName(name + ".qbm");
}

} // namespace kvhost
