// The component's file location: the host's library part save dialog, repeated until
// the chosen file name is free in the loaded libraries (or names that very file) and
// short enough for the catalogue.
#include <string>

#include "command/DlgTypeList.h"
#include "frame/HostServices.h"
#include "frame/Strings.h"
#include "frame/TextBuffer.h"
#include "korvan/sdk/FourCC.h"
#include "kvplatform/DG.h"
#include "kvplatform/Memory.h"

namespace {

using namespace mirelo;

enum class NameCheck { Accepted, InUse, TooLong };

// The catalogue keeps member file names in 31 characters; a longer component name
// could never be called by its collection macro.
constexpr size_t kMaxComponentFileName = 31;

NameCheck CheckChosenName(const IO::Location& chosen)
{
    IO::Name lastName;
    chosen.GetLastLocalName(&lastName);
    const std::string fileName = lastName.ToString().ToCStr(0, -1, 0, 0);
    if (fileName.size() > kMaxComponentFileName)
        return NameCheck::TooLong;

    kvsdk::LibPartRecord record;
    BNClear(&record, sizeof record);
    CopyText(record.fileName, fileName.c_str());
    NameCheck result = NameCheck::Accepted;
    if (host::SearchLibPart(&record) == 0) {
        // Only the very file of the part found may be chosen again: it is replaced.
        if (record.location == nullptr || !(*record.location == chosen))
            result = NameCheck::InUse;
    }
    delete record.location;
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

        switch (CheckChosenName(location)) {
        case NameCheck::Accepted:
            return true;
        case NameCheck::InUse:
            ShowAlert(kDGAlertWarning, kListMessages, kMsgWarning, kMsgNameInUse, kNoString,
                      kMsgOtherName, kNoString, kNoString);
            break;
        case NameCheck::TooLong:
            ShowAlert(kDGAlertWarning, kListNameTooLong, kNameTooLongTitle, kNameTooLongText,
                      kNoString, kNameTooLongButton, kNoString, kNoString);
            break;
        }
    }
}
