#include "catalogue/PartRoles.h"

#include "catalogue/LibPartRecords.h"
#include "frame/BoundedCopy.h"
#include "frame/Handles.h"
#include "frame/HostServices.h"
#include "frame/Strings.h"
#include "korvan/sdk/FourCC.h"
#include "korvan/sdk/ResultCodes.h"
#include "kvplatform/Texts.h"

namespace mirelo {

namespace {

constexpr int32_t kTemplateFileResource = 32500;  // the template's FILE resource

bool HasParam(QBHandle list, int32_t count, const char* name)
{
    const int32_t records = ParamRecordCount(list, count);
    for (int32_t i = 0; i < records; ++i) {
        const kvsdk::ParamRecord& param = ParamRecords(list)[i];
        if (CHCompareTexts(param.name, FieldTextLength(param.name), name, -1, kCHIgnoreCase, 0) == 0)
            return true;
    }
    return false;
}

// The path of the record's file, in the debug lines' code page; its file name when the
// host gives no location.
std::string ShownPath(const kvsdk::LibPartRecord& part)
{
    if (part.location == nullptr)
        return part.fileName;
    return CHUtf8ToCp1252(part.location->GetPath());
}

} // namespace

bool GetTemplateUnID(char (&unID)[kvsdk::kUnIDLen])
{
    unID[0] = '\0';
    if (host::LibPartRequest(kvsdk::kOpGetLibPartUnID, kTemplateFileResource, reinterpret_cast<intptr_t>(unID)) != 0)
        return false;
    unID[sizeof unID - 1] = '\0';
    return unID[0] != '\0';
}

bool SamePart(const char* a, const char* b)
{
    if (a[0] == '\0' || b[0] == '\0')
        return false;
    const int32_t same = host::LibPartRequest(kvsdk::kOpCompareUnIDs, reinterpret_cast<intptr_t>(a),
                                              reinterpret_cast<intptr_t>(b));
    return same == 0 || same == kvsdk::kErrSamePartOtherRevision;
}

bool CarriesCollParams(int32_t index, bool* unread)
{
    double a = 0;
    double b = 0;
    int32_t count = 0;
    OwnedParamList params;
    const bool read = host::GetLibPartParams(index, &a, &b, &count, &params.handle) == 0;
    const bool carries = read && params.handle != nullptr &&
                         HasParam(params.handle, count, GetCachedString(kCachedCollGuid)) &&
                         HasParam(params.handle, count, GetCachedString(kCachedCollName));
    if (unread != nullptr)
        *unread = !read;
    return carries;
}

bool IsTemplateOrContainerSubtype(const kvsdk::LibPartRecord& part, const char* templateUnID)
{
    return SamePart(part.unID, templateUnID) || SamePart(part.parentUnID, templateUnID);
}

const char* PartNeverWritten(const kvsdk::LibPartRecord& part, const char* templateUnID)
{
    if (SamePart(part.unID, templateUnID))
        return "the add-on's template";
    if (SamePart(part.parentUnID, templateUnID))
        return "a container subtype";
    // A bounded walk up the loaded ancestors: a cycle of parents ends it too.
    constexpr int kMostAncestors = 64;
    char parentUnID[kvsdk::kUnIDLen] = {};
    CopyText(parentUnID, part.parentUnID);
    for (int depth = 0; depth < kMostAncestors && parentUnID[0] != '\0'; ++depth) {
        kvsdk::LibPartRecord parent;
        if (SearchByUnID(parentUnID, parent) != 0)
            break;
        if (SamePart(parent.parentUnID, templateUnID))
            return depth == 0 ? "a component" : "a part derived from a component";
        CopyText(parentUnID, parent.parentUnID);
    }
    // A component whose container subtype is not loaded shows what it is by the
    // parameters it carries; a part that cannot be looked at is no plain macro either.
    bool unread = false;
    if (CarriesCollParams(part.index, &unread))
        return "a part that carries coll_guid and coll_name, as a component does";
    if (unread)
        return "a part whose parameters cannot be read";
    return nullptr;
}

std::vector<std::string> FilesOfOneIdentity(const char* unID, int32_t first)
{
    std::vector<std::string> files;
    kvsdk::LibPartRecord next{};
    const CRecordLocation nextLocation(next);
    // A host that does not search on from the index reports `first` again: it cannot
    // tell of a second file, and the look-up stands as it is.
    if (SearchByUnID(unID, next, first + 1, true) != 0 || next.index <= first)
        return files;
    {
        kvsdk::LibPartRecord part;
        ClearRecord(part);
        part.index = first;
        const CRecordLocation location(part);
        host::GetLibPart(&part);
        EndRecordTexts(part);
        files.push_back(ShownPath(part));
    }
    files.push_back(ShownPath(next));
    for (int32_t start = next.index + 1;;) {
        kvsdk::LibPartRecord part{};
        const CRecordLocation location(part);
        if (SearchByUnID(unID, part, start, true) != 0 || part.index < start)
            return files;
        files.push_back(ShownPath(part));
        start = part.index + 1;
    }
}

} // namespace mirelo
