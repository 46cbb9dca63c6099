#include "catalogue/OrphanedParts.h"

#include <new>
#include <string>
#include <unordered_map>

#include "catalogue/LibPartRecords.h"
#include "catalogue/PartRoles.h"
#include "frame/HostServices.h"
#include "kvplatform/Debug.h"

using namespace mirelo;

namespace {

bool IsLoaded(const char* unID)
{
    kvsdk::LibPartRecord part;
    return SearchByUnID(unID, part) == 0;
}

} // namespace

void NoteOrphanedParts()
{
    int32_t count = 0;
    if (host::GetLibPartCount(&count) != 0)
        return;
    try {
        // Most parts share a few parents: each is looked for once.
        std::unordered_map<std::string, bool> loaded;
        for (int32_t index = 1; index <= count; ++index) {
            kvsdk::LibPartRecord part;
            bool failed = false;
            // Without a file a part is no component anyway; so is the add-on's template,
            // which carries the parameters and comes without its parent.
            if (!ReadPartWithFile(index, part, failed) || part.parentUnID[0] == '\0')
                continue;
            auto known = loaded.find(part.parentUnID);
            if (known == loaded.end())
                known = loaded.emplace(part.parentUnID, IsLoaded(part.parentUnID)).first;
            if (known->second || !CarriesCollParams(index))
                continue;
            DBPrintf("Mirelo: part \"%s\" (#%d) is no component of any type: it carries coll_guid and coll_name, "
                     "but its parent %s is no loaded part (was its container subtype rebuilt with a new "
                     "identity?)\n",
                     part.fileName, index, part.parentUnID);
        }
    } catch (const std::bad_alloc&) {
        // The lines explain; without memory for them the refresh goes on all the same.
    }
}
