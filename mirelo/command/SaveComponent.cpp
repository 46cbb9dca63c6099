// The save command's last steps: save the selection as a component, update its
// collection macro, tell the user what happened.
#include <cstring>

#include "catalogue/CollMacroManager.h"
#include "catalogue/NestedCalls.h"
#include "kvplatform/IO.h"
#include "frame/Strings.h"
#include "frame/BoundedCopy.h"
#include "kvplatform/DG.h"
#include "kvplatform/Texts.h"

namespace {

using namespace mirelo;

struct MessageText {
    char text[kStringBufferLen] = {};
    explicit MessageText(int16_t index) { FetchString(text, kListMessages, index); }
};

// "Das neue eigene Objekt \"<name>\" wird ... verfügbar sein."
void ShowComponentSaved(const char* componentName)
{
    char note[200] = {};
    AppendText(note, MessageText(kMsgSavedPrefix).text);
    AppendText(note, componentName);
    AppendText(note, MessageText(kMsgSavedSuffix).text);
    DGAlert(kDGAlertNote, MessageText(kMsgComment).text, note, nullptr, MessageText(kMsgOK).text,
            nullptr, nullptr);
}

// String 7 with the collection macro's name in place of its "%s". The format comes
// from the resources; it is filled in here rather than handed to printf.
void ShowCannotOverwrite(const char* collName)
{
    const MessageText format(kMsgCannotOverwriteFmt);
    char warning[288] = {};
    const char* placeholder = std::strstr(format.text, "%s");
    if (placeholder == nullptr) {
        AppendText(warning, format.text);
    } else {
        char head[kStringBufferLen] = {};
        CopyText(head, sizeof head, format.text);
        head[placeholder - format.text] = '\0';
        AppendText(warning, head);
        AppendText(warning, collName);
        AppendText(warning, placeholder + 2);
    }
    DGAlert(kDGAlertWarning, MessageText(kMsgWarning).text, warning,
            MessageText(kMsgComponentUnavailable).text, MessageText(kMsgOK).text, nullptr, nullptr);
}

bool IsMember(const SCollMacroId& entry, const char* fileName)
{
    for (const LibPartMainData& member : entry.members)
        if (CHCompareTexts(member.fileName, -1, fileName, -1, kCHIgnoreCase, 0) == 0)
            return true;
    return false;
}

} // namespace

void CCollMacroManager::SaveComponent(IO::Location location, int32_t index)
{
    // The host notifies while the component and its macro are written; a rebuild of the
    // whole catalogue waits until the chosen entry is no longer in use.
    WithEntriesHeld([&] { SaveAndReport(location, index); });
}

void CCollMacroManager::SaveAndReport(IO::Location& location, int32_t index)
{
    // Nothing is saved into a type whose collection macro cannot be written from all
    // its components.
    if (!CompleteMembersOfMacro(index)) {
        ShowAlert(kDGAlertWarning, kListMembersIncomplete, kMembersIncompleteTitle, kMembersIncompleteText,
                  kNoString, kMembersIncompleteButton, kNoString, kNoString);
        return;
    }
    char componentName[32] = {};
    int result = kFailed;
    {
        // The save and the macro update after it are one write of the add-on's: the
        // refreshes their notifications bring about start no pass of updates.
        const CWritingSections writing(*this);
        const SaveResult saved = SaveSelectionAsComponent(&location, index, componentName);
        if (saved == kSaved)
            result = UpdateCollMacro(index);
        else if (saved == kNotStored)
            result = kCannotOverwrite;  // refused as the macro's scripts are
    }
    switch (result) {
    case kWritten:
        ShowComponentSaved(componentName);
        break;
    case kFailed:
        ShowInternalError();
        break;
    case kCannotOverwrite:
        ShowCannotOverwrite(collMacros[uint32_t(index)].collName);
        break;
    default:  // unchanged: the collection macro already calls the component
        // unless the host's report of the component never reached the catalogue
        if (!IsMember(collMacros[uint32_t(index)], componentName))
            ShowInternalError();
        break;
    }
}
