// The component's file location: the host's library part save dialog, repeated until
// the chosen file name is free in the loaded libraries (or names that very file, unless
// it holds a part the add-on needs) and short enough for the catalogue.
#include <string>

#include "catalogue/CollMacroManager.h"
#include "catalogue/LibPartRecords.h"
#include "catalogue/PartRoles.h"
#include "command/DlgTypeList.h"
#include "frame/BoundedCopy.h"
#include "frame/Handles.h"
#include "frame/HostServices.h"
#include "frame/Strings.h"
#include "korvan/sdk/FourCC.h"
#include "kvplatform/DG.h"
#include "kvplatform/Memory.h"

namespace {

using namespace mirelo;

enum class NameCheck { Accepted, InUse, TooLong, PartNeeded };

// The catalogue keeps member file names in 31 characters; a longer component name
// could never be called by its collection macro.
constexpr size_t kMaxComponentFileName = 31;

// Whether `found` is a part the add-on itself needs, whichever of its files it is: a
// component replacing it would take a collection macro and its call template, orphan a
// container subtype's components, or take the template every container subtype
// derives from.
bool IsPartTheAddOnNeeds(const CCollMacroManager* manager, const kvsdk::LibPartRecord& found)
{
    char templateUnID[kvsdk::kUnIDLen];
    if (GetTemplateUnID(templateUnID) && IsTemplateOrContainerSubtype(found, templateUnID))
        return true;
    return manager != nullptr && manager->IsCollMacroIdentity(found.unID);
}

NameCheck CheckChosenName(const CCollMacroManager* manager, const IO::Location& chosen)
{
    const std::string fileName = FileNameOf(chosen);
    if (fileName.size() > kMaxComponentFileName)
        return NameCheck::TooLong;

    kvsdk::LibPartRecord record;
    BNClear(&record, sizeof record);
    CopyText(record.fileName, fileName.c_str());
    NameCheck result = NameCheck::Accepted;
    if (host::SearchLibPart(&record) == 0) {
        EndRecordTexts(record);
        // Only the very file of the part found may be chosen again, and is replaced,
        // unless the add-on needs that part.
        if (record.location == nullptr || !(*record.location == chosen))
            result = NameCheck::InUse;
        else if (IsPartTheAddOnNeeds(manager, record))
            result = NameCheck::PartNeeded;
    }
    DeleteLocation(record);
    return result;
}

} // namespace

bool CDlgTypeList::AskComponentLocation(const char* defaultName)
{
    if (selectedIndex < 0)
        return false;
    for (;;) {
        // Reset every round: a flag the host left set from a confirmed round must
        // never make a cancelled one look confirmed.
        uint8_t confirmed = 0;
        location = IO::Location(defaultName);
        const int32_t err = host::DialogRequest(kvsdk::kOpSaveLibPartDialog,
                                                reinterpret_cast<intptr_t>(&confirmed),
                                                reinterpret_cast<intptr_t>(&location));
        if (err != 0 || confirmed == 0)
            return false;

        const NameCheck result = CheckChosenName(manager, location);
        switch (result) {
        case NameCheck::Accepted:
            return true;
        case NameCheck::InUse:
            ShowAlert(kDGAlertWarning, kListMessages, kMsgWarning, kMsgNameInUse, kNoString,
                      kMsgOtherName, kNoString, kNoString);
            break;
        case NameCheck::TooLong:
        case NameCheck::PartNeeded:
            ShowAlert(kDGAlertWarning, kListPromptWarnings, kPromptWarningTitle,
                      result == NameCheck::TooLong ? kNameTooLongText : kPartNeededText, kNoString,
                      kPromptOtherName, kNoString, kNoString);
            break;
        }
    }
}
