// LibPartRequest (slot 73): 'GLUI' and 'COMP'.
#include "services/Services.h"

#include <cstring>

#include "services/RecordFill.h"
#include "services/Serve.h"

namespace kvhost::services {

namespace {

// The unique ID of the embedded file with that FILE resource number.
int32_t GetEmbeddedUnID(const Host& host, intptr_t fileNumber, char* text)
{
    if (text == nullptr)
        return kErrBadParameter;
    const LibraryPart* part = host.Library().Get(host.Library().FindEmbedded(uint16_t(fileNumber)));
    PutText(text, kUnIDLen, part ? UnIDText(part->Identity()) : std::string());
    return part ? kNoError : kErrNotFound;
}

// 0 for the same part, kErrSamePartOtherRevision when only the second identity value
// differs, kErrDifferentParts otherwise (also when a text is no unique ID).
int32_t CompareUnIDs(const char* first, const char* second)
{
    if (first == nullptr || second == nullptr)
        return kErrBadParameter;
    UnID a, b;
    if (!ParseUnIDText(std::string(first, strnlen(first, kUnIDLen)), &a) ||
        !ParseUnIDText(std::string(second, strnlen(second, kUnIDLen)), &b) || a.main != b.main)
        return kErrDifferentParts;
    return a.revision == b.revision ? kNoError : kErrSamePartOtherRevision;
}

} // namespace

int32_t LibPartRequest(int32_t token, uint32_t opCode, intptr_t arg1, intptr_t arg2)
{
    return Serve(token, kSlotLibPartRequest, [&](Host& host) -> int32_t {
        switch (opCode) {
        case kOpGetLibPartUnID:
            return GetEmbeddedUnID(host, arg1, reinterpret_cast<char*>(arg2));
        case kOpCompareUnIDs:
            return CompareUnIDs(reinterpret_cast<const char*>(arg1), reinterpret_cast<const char*>(arg2));
        default:
            return kErrUnknownRequest;
        }
    });
}

} // namespace kvhost::services
