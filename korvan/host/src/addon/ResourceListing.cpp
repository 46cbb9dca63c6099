/*
 * Gathers a module's resources as rows of text and lays such rows out as a plain table.
 * ListResources visits the resources and has ResourceTypeName put each type into words;
 * ResourceTable then works from the rows alone, with no module at hand. Names stored as
 * Windows-1252 become UTF-8 on the way into a row.
 */
#include "kvhost/addon/ResourceListing.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "kvplatform/Texts.h"

namespace kvhost::addon {
namespace {

// Gives nullptr for a number with no standard name, which ResourceTypeName then shows as the
// number itself, 300 as "#300".
const char* StandardTypeName(uint16_t number)
{
    switch (number) {
    case 1: return "CURSOR";
    case kRTBitmap: return "BITMAP";
    case kRTIcon: return "ICON";
    case 4: return "MENU";
    case 5: return "DIALOG";
    case 6: return "STRING";
    case 7: return "FONTDIR";
    case 8: return "FONT";
    case 9: return "ACCELERATOR";
    case 10: return "RCDATA";
    case 11: return "MESSAGETABLE";
    case 12: return "GROUP_CURSOR";
    case kRTGroupIcon: return "GROUP_ICON";
    case kRTVersion: return "VERSION";
    case 17: return "DLGINCLUDE";
    case 19: return "PLUGPLAY";
    case 20: return "VXD";
    case 21: return "ANICURSOR";
    case 22: return "ANIICON";
    case 23: return "HTML";
    case 24: return "MANIFEST";
    default: return nullptr;
    }
}

// Text already as wide as the column comes back unchanged; the comparison keeps the unsigned
// subtraction from wrapping. "ICON" in width 6 gets two spaces, in front when right is set.
std::string Padded(const std::string& text, size_t width, bool right)
{
    const std::string fill(width > text.size() ? width - text.size() : 0, ' ');
    return right ? fill + text : text + fill;
}

} // namespace

// A type's own name wins over its number, which counts only when the name is empty.
std::string ResourceTypeName(const RSType& type)
{
    if (!type.name.empty())
        return CHCp1252ToUtf8(type.name);
    const char* standard = StandardTypeName(type.number);
    return standard != nullptr ? standard : "#" + std::to_string(type.number);
}

std::vector<ResourceRow> ListResources(RSModuleId module)
{
    std::vector<ResourceRow> rows;
    RSForEachResource(module, [&](const RSResource& resource) {
        rows.push_back({ResourceTypeName(resource.type),
                        resource.nameText.empty() ? std::to_string(resource.number)
                                                  : CHCp1252ToUtf8(resource.nameText),
                        resource.language, resource.size});
    });
    return rows;
}

std::string ResourceTable(const std::vector<ResourceRow>& rows)
{
    const std::string headings[4] = {"type", "number", "language", "size"};
    std::vector<std::array<std::string, 4>> cells;
    for (const ResourceRow& row : rows) {
        char language[8];
        // Four hex digits with leading zeros, so language 1031 reads 0x0407.
        std::snprintf(language, sizeof language, "0x%04X", unsigned(row.language));
        cells.push_back({row.type, row.name, language, std::to_string(row.size)});
    }
    // Starting from the heading's width keeps the columns apart even when there are no rows.
    size_t widths[4];
    for (size_t c = 0; c < 4; ++c) {
        widths[c] = headings[c].size();
        for (const auto& line : cells)
            widths[c] = std::max(widths[c], line[c].size());
    }
    // The type and the language read from the left, the numbers from the right.
    const bool right[4] = {false, true, false, true};
    // Takes a pointer to four strings, so the headings and the row arrays share one layout.
    auto format = [&](const std::string* line) {
        std::string out;
        for (size_t c = 0; c < 4; ++c)
            out += (c == 0 ? "" : "  ") + Padded(line[c], widths[c], right[c]);
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
        return out + "\n";
    };
    std::string table = format(headings);
    for (const auto& line : cells)
        table += format(line.data());
    return table;
}

} // namespace kvhost::addon
