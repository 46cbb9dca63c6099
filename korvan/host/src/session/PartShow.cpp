// `show`: one library part in its source form.
#include "kvhost/session/PartListing.h"

#include <ostream>

#include "kvplatform/Texts.h"

namespace kvhost {

void ShowPart(const Host& host, int32_t index, std::ostream& out)
{
    const LibraryPart* part = host.Library().Get(index);
    if (part == nullptr)
        return;
    out << "  # library index " << index << ": " << PartWhereabouts(host, *part) << "\n"
        << "  # unique ID " << UnIDText(part->Identity()) << "\n";
    if (part->Parent())
        out << "  # parent " << PartParentName(host, *part) << "\n";
}

} // namespace kvhost
