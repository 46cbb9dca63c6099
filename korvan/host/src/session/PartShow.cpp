// `show`: one library part in its source form.
#include "kvhost/session/PartListing.h"

#include <ostream>

#include "kvhost/part/PartSource.h"
#include "kvplatform/Texts.h"

namespace kvhost {

void ShowPart(const Host& host, int32_t index, std::ostream& out)
{
    // An index without a part prints nothing, so a caller that wants a message has to look the
    // part up first, as the `show` command does.
    const LibraryPart* part = host.Library().Get(index);
    if (part == nullptr)
        return;
    out << "  # library index " << index << ": " << PartWhereabouts(host, *part) << "\n";
    if (part->Parent())
        out << "  # parent " << PartParentName(host, *part) << "\n";
    std::string source = PrintPartSource(part->file, CHCp1252ToUtf8(part->Name()));
    size_t start = 0;
    while (start < source.size()) {
        // A closing newline adds no empty line: for "a\nb\n" start goes 0, 2, 4, and 4 is the
        // size. Without one, the last line is found by npos.
        size_t end = source.find('\n', start);
        out << "  " << source.substr(start, end == std::string::npos ? std::string::npos : end - start) << "\n";
        start = end == std::string::npos ? source.size() : end + 1;
    }
}

} // namespace kvhost
