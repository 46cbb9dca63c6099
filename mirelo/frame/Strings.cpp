#include "frame/Strings.h"

#include "frame/BoundedCopy.h"
#include "kvplatform/DG.h"
#include "kvplatform/Memory.h"
#include "kvplatform/Resources.h"

namespace mirelo {
namespace {

constexpr size_t kListAreaLen = 4096;  // larger than every string list of the add-on
constexpr int kCachedStringLen = 32;
constexpr int kCachedStringCount = 5;

struct CachedSource {
    int16_t listId;
    int16_t index;
};

constexpr CachedSource kCachedSources[kCachedStringCount] = {
    {kListParamNames, 1},  // "coll_guid"
    {kListParamNames, 2},  // "coll_name"
    {kListParamNames, 3},  // "zzyzx"
    {kListMarkers, 1},     // "[MACRO_CALL"
    {kListMarkers, 2},     // "MACRO_CALL]"
};

char gCachedStrings[kCachedStringCount][kCachedStringLen] = {};
bool gCachePending = true;  // the slots are loaded on first use, never again

// Size of list `listId` in the active resource module, 0 when there is none. No
// string of the list is longer than the list itself.
size_t ListSize(int16_t listId)
{
    const RSResource* list =
        RSFindResource(RSGetActiveModule(), RSType::Named("STRS"), uint16_t(listId));
    return list != nullptr ? list->size : 0;
}

} // namespace

bool FetchString(char* buffer, size_t bufferSize, int16_t listId, int16_t index)
{
    if (bufferSize == 0)
        return false;
    // The platform copies a string whole, so it goes straight into the buffer only
    // when the whole list would fit; otherwise through an area of the list's size: on
    // the stack for the add-on's own lists, so that alerts keep their texts when
    // memory is short, and a block for anything larger.
    const size_t listSize = ListSize(listId);
    if (listSize < bufferSize)
        return RSGetIndString(buffer, listId, index, kRSActiveModule, 0);
    if (listSize < kListAreaLen) {
        char whole[kListAreaLen];
        const bool found = RSGetIndString(whole, listId, index, kRSActiveModule, 0);
        CopyText(buffer, bufferSize, whole);
        return found;
    }

    char* whole = static_cast<char*>(BMAllocatePtr(BMSize(listSize + 1), 0));
    if (whole == nullptr) {
        buffer[0] = '\0';
        return false;
    }
    const bool found = RSGetIndString(whole, listId, index, kRSActiveModule, 0);
    CopyText(buffer, bufferSize, whole);
    BMKillPtr(&whole);
    return found;
}

const char* GetCachedString(int slot)
{
    if (gCachePending) {
        for (int i = 0; i < kCachedStringCount; ++i)
            FetchString(gCachedStrings[i], kCachedSources[i].listId, kCachedSources[i].index);
        gCachePending = false;
    }
    if (slot < 0 || slot >= kCachedStringCount)
        return "";
    return gCachedStrings[slot];
}

void ShowAlert(int16_t kind, int16_t listId, int16_t title, int16_t largeText, int16_t smallText,
               int16_t button1, int16_t button2, int16_t button3)
{
    const int16_t indices[6] = {title, largeText, smallText, button1, button2, button3};
    char buffers[6][kStringBufferLen];
    const char* texts[6] = {};
    for (int i = 0; i < 6; ++i) {
        if (indices[i] == kNoString)
            continue;
        FetchString(buffers[i], listId, indices[i]);
        texts[i] = buffers[i];
    }
    DGAlert(kind, texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]);
}

void ShowInternalError()
{
    ShowAlert(kDGAlertError, kListMessages, kMsgError, kMsgInternalError, kMsgAddOnStopped, kMsgOK, kNoString,
              kNoString);
}

} // namespace mirelo
