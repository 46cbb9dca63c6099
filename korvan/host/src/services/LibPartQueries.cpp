// GetLibPartCount, SearchLibPart and GetLibPart.
#include "services/Services.h"

#include <algorithm>

#include "services/RecordFill.h"
#include "services/Serve.h"

namespace kvhost::services {

namespace {

// The part a search record asks for, or 0. The key that is set decides, in this order:
// the parent unique ID (the next part from the record's index on whose parent it is),
// the unique ID (the next part from the record's index on that carries it, since a copy
// of a file carries its identity too), the file name (letter case ignored).
int32_t FindForRecord(const LoadedLibrary& library, const LibPartRecord& record)
{
    std::string parentText = FieldText(record.parentUnID);
    std::string unIDText = FieldText(record.unID);
    if (!parentText.empty()) {
        UnID parent;
        if (!ParseUnIDText(parentText, &parent))
            return 0;
        int32_t start = std::max(record.index, 1);
        // A record handed back as this search filled it asks for the part after it.
        const LibraryPart* at = library.Get(start);
        UnID own;
        if (at && !unIDText.empty() && ParseUnIDText(unIDText, &own) && at->Identity() == own)
            ++start;
        return library.FindNextChild(parent, start);
    }
    if (!unIDText.empty()) {
        UnID id;
        return ParseUnIDText(unIDText, &id) ? library.FindByUnID(id, record.index) : 0;
    }
    std::string fileName = FieldText(record.fileName);
    return fileName.empty() ? 0 : library.FindByFileName(fileName);
}

} // namespace

int32_t GetLibPartCount(int32_t token, int32_t* count)
{
    return Serve(token, kSlotGetLibPartCount, [&](Host& host) -> int32_t {
        if (count == nullptr)
            return kErrBadParameter;
        *count = host.Library().Count();
        return kNoError;
    });
}

int32_t SearchLibPart(int32_t token, LibPartRecord* rec, int32_t)
{
    return Serve(token, kSlotSearchLibPart, [&](Host& host) -> int32_t {
        if (rec == nullptr)
            return kErrBadParameter;
        int32_t index = FindForRecord(host.Library(), *rec);
        if (index == 0)
            return kErrNotFound;
        FillLibPartRecord(*host.Library().Get(index), rec);
        return kNoError;
    });
}

int32_t GetLibPart(int32_t token, LibPartRecord* rec)
{
    return Serve(token, kSlotGetLibPart, [&](Host& host) -> int32_t {
        if (rec == nullptr)
            return kErrBadParameter;
        if (rec->index < 1 || rec->index > host.Library().Count())
            return kErrBadParameter;
        const LibraryPart* part = host.Library().Get(rec->index);
        if (part == nullptr)
            return kErrNotFound;
        FillLibPartRecord(*part, rec);
        return kNoError;
    });
}

} // namespace kvhost::services
