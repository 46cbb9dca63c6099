// The add-on's string lists, the cache of names and markers, and alerts.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mirelo {

// String lists of the add-on's resources.
constexpr int16_t kListMenuText = 32500;
constexpr int16_t kListMenuPrompt = 32501;
constexpr int16_t kListAddOnInfo = 32502;
constexpr int16_t kListParamNames = 32505;
constexpr int16_t kListMessages = 32508;
constexpr int16_t kListMarkers = 32509;

// Strings of list 32508.
enum MessageString : int16_t {
    kMsgError = 1,               // "Fehler!"
    kMsgOK = 2,                  // "OK"
    kMsgAddOnStopped = 3,        // "Mirelo Add-On beendet."
    kMsgInternalError = 5,       // "Interner Add-On Fehler!"
    kMsgCannotOverwriteFmt = 7,  // "...nicht überschreiben:\r\n\"%s\""
    kMsgComponentUnavailable = 8,
    kMsgWarning = 9,             // "Warnung!"
    kMsgComment = 10,            // "Kommentar"
    kMsgSelectFirst = 11,
    kMsgSavedPrefix = 12,        // ends with a double quote
    kMsgSavedSuffix = 13,        // begins with a double quote
    kMsgNoContainers = 14,
    kMsgNameInUse = 15,
    kMsgOtherName = 16,          // "Anderen Namen wählen"
    kMsgRefreshCannotWrite = 17, // ends with a space
    kMsgRefreshCannotOverwrite = 18, // ends with a double quote
    kMsgUnnamedComponent = 19,   // "Bestandteil ohne Namen"
};

// List 32511: the location prompt's own warnings, beside string 15 of list 32508.
constexpr int16_t kListPromptWarnings = 32511;
enum PromptWarningString : int16_t {
    kPromptWarningTitle = 1,   // "Warnung!"
    kNameTooLongText = 2,      // a component file name too long for the catalogue
    kPromptOtherName = 3,      // "Anderen Namen wählen"
    kPartNeededText = 4,       // a container subtype, collection macro or the template
};

// List 32513: the warning for a save into a component type whose components cannot
// all be read.
constexpr int16_t kListMembersIncomplete = 32513;
enum MembersIncompleteString : int16_t {
    kMembersIncompleteTitle = 1,   // "Warnung!"
    kMembersIncompleteText = 2,
    kMembersIncompleteButton = 3,  // "OK"
};

constexpr int16_t kNoString = -1;
constexpr int kStringBufferLen = 256;  // holds the longest string of every list

// Slots of the string cache.
enum CachedString : int {
    kCachedCollGuid = 0,     // "coll_guid"
    kCachedCollName = 1,     // "coll_name"
    kCachedZzyzx = 2,        // "zzyzx"
    kCachedStartMarker = 3,  // "[MACRO_CALL"
    kCachedEndMarker = 4,    // "MACRO_CALL]"
};

// Fetches string `index` (from 1) of list `listId` from the active resource module
// into `buffer`, never past `bufferSize` bytes: a string too long for the buffer is
// cut. A missing list or string leaves the buffer empty and gives false.
bool FetchString(char* buffer, size_t bufferSize, int16_t listId, int16_t index);

template <size_t N>
inline bool FetchString(char (&buffer)[N], int16_t listId, int16_t index)
{
    return FetchString(buffer, N, listId, index);
}

// The text of a cache slot (0 to 4). The first call loads all five from the active
// resource module, which must be the add-on's; they are never reloaded.
const char* GetCachedString(int slot);

// Shows an alert whose texts are strings of one list; kNoString leaves a text out.
void ShowAlert(int16_t kind, int16_t listId, int16_t title, int16_t largeText, int16_t smallText,
               int16_t button1, int16_t button2, int16_t button3);

// "Interner Add-On Fehler!" / "Mirelo Add-On beendet.": the add-on's own failure.
void ShowInternalError();

} // namespace mirelo
