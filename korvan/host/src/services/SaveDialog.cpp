// DialogRequest (slot 72): 'SLPD', the host's save dialog for a library part.
//
// The user types a file name, possibly with subfolders; it lies in the first library
// folder and gets ".qbm" when typed without it. A name that would leave that folder
// (an absolute path, a ".." step, a link that leads out of the library folders) or
// that Windows refuses for a file or folder is refused and asked again. When the file
// exists, the dialog asks before replacing it, as the save dialogs of Windows do; only
// a yes confirms the location.
#include "services/Services.h"

#include <filesystem>

#include "kvhost/library/LibraryPart.h"
#include "kvhost/library/WritePlace.h"
#include "kvhost/text/TextFold.h"
#include "kvhost/part/FileNames.h"
#include "kvplatform/IO.h"
#include "kvplatform/Texts.h"
#include "kvplatform/UiDriver.h"
#include "services/Serve.h"

namespace kvhost::services {

namespace {

// Windows-1252 texts of the dialog.
const char kDialogTitle[] = "Bibliothekselement sichern";
const char kBadNameTitle[] = "Ung\xFC" "ltiger Name";
const char kEmptyName[] = "Bitte geben Sie einen Namen f\xFC" "r das Bibliothekselement ein.";
const char kOutsideFolder[] =
    "Der Name muss im Bibliotheksordner liegen: keine Laufwerks- oder Ordnerangaben wie \"..\".";
// The typed text reaches the dialog in Windows-1252: a character that it cannot hold
// has become a "?" on the way.
const char kReservedCharacter[] =
    "Der Name darf keines der Zeichen \" * ? < > | enthalten. Zeichen, die Windows-1252 nicht "
    "darstellen kann, werden zu \"?\".";
const char kControlCharacter[] = "Der Name darf keine Steuerzeichen enthalten.";
const char kTrailingDotOrBlank[] =
    "Ordner- und Dateinamen d\xFC" "rfen nicht auf einen Punkt oder ein Leerzeichen enden.";
const char kDeviceName[] =
    "Ger\xE4" "tenamen wie CON, PRN, AUX, NUL, COM1 oder LPT1 sind als Ordner- oder Dateinamen nicht erlaubt.";
const char kAlreadyThere[] = " ist bereits vorhanden. M\xF6" "chten Sie sie ersetzen?";
// In the platform's order, "Ja" first: "Nein" is the last button, the one that a
// cancelled question and a script without an answer left choose, which must not
// replace a file.
const char kYes[] = "Ja";
const char kNo[] = "Nein";

std::string Trimmed(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// What the user is told when Windows refuses `step` as a file or folder name, or null.
const char* WindowsRefusal(const std::string& step)
{
    switch (WindowsNameFault(step)) {
    case NameFault::None: break;
    case NameFault::ControlCharacter: return kControlCharacter;
    case NameFault::TrailingDotOrBlank: return kTrailingDotOrBlank;
    case NameFault::DeviceName: return kDeviceName;
    case NameFault::ReservedCharacter:
    case NameFault::NotUtf8:
    case NameFault::NotCp1252: return kReservedCharacter;
    }
    return nullptr;
}

// The name as a path relative to the library folder (Windows-1252, "/" between
// folders, with the extension), or empty with the reason in `fault`.
std::string RelativePartName(const std::string& typed, std::string* fault)
{
    std::string name = Trimmed(typed);
    for (char& c : name) {
        if (c == '\\')
            c = '/';
    }
    if (name.empty()) {
        *fault = kEmptyName;
        return std::string();
    }
    if (name.front() == '/' || name.find(':') != std::string::npos) {
        *fault = kOutsideFolder;
        return std::string();
    }
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        std::string step = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (step.empty() || step == "." || step == "..") {
            *fault = step.empty() ? kEmptyName : kOutsideFolder;
            return std::string();
        }
        if (const char* refusal = WindowsRefusal(step)) {
            *fault = refusal;
            return std::string();
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    if (FoldCase(name.size() >= 4 ? name.substr(name.size() - 4) : name) != ".qbm")
        name += ".qbm";
    // The extension alone would be a part without a name.
    const size_t slash = name.rfind('/');
    if (name.size() - (slash == std::string::npos ? 0 : slash + 1) == 4) {
        *fault = kEmptyName;
        return std::string();
    }
    return name;
}

std::string ProposedName(const IO::Location& location)
{
    IO::Name name;
    if (location.GetLastLocalName(&name) != 0)
        return std::string();
    return name.ToString().ToCStr(0, -1, 0, 0);
}

void ShowBadName(KV::UiDriver& driver, const std::string& fault)
{
    KV::AlertView alert;
    alert.kind = -2;
    alert.title = kBadNameTitle;
    alert.largeText = fault;
    alert.buttons = {"OK"};
    driver.ShowAlert(alert);
}

// True when the user says yes to replacing the file that `relative` names.
bool ConfirmReplace(KV::UiDriver& driver, const std::string& relative)
{
    KV::AlertView alert;
    alert.kind = -2;
    alert.title = kDialogTitle;
    alert.largeText = relative + kAlreadyThere;
    alert.buttons = {kYes, kNo};
    return driver.ShowAlert(alert) == 1;
}

// Anything at `path`, a link that leads nowhere and a damaged part file the library
// refused included: a save there replaces it.
bool SomethingAt(const std::filesystem::path& path)
{
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

int32_t AskPartLocation(const Host& host, IO::Location* location, uint8_t* confirmed)
{
    KV::UiDriver* driver = KV::GetUiDriver();
    if (driver == nullptr || host.Library().Folders().empty())
        return kErrCancelled;
    const std::string proposed = ProposedName(*location);
    for (;;) {
        std::string typed;
        if (!driver->AskFileName(kDialogTitle, proposed, &typed))
            return kErrCancelled;
        std::string fault;
        const std::string relative = RelativePartName(typed, &fault);
        if (relative.empty()) {
            ShowBadName(*driver, fault);
            continue;
        }
        const std::filesystem::path path =
            IO::PathFromUtf8(host.Library().Folders().front()) / IO::PathFromUtf8(CHCp1252ToUtf8(relative));
        // Links resolved as the write resolves them: a name that a link leads out of the
        // library folders leaves them as ".." does.
        WritePlace place;
        if (!FindWritePlace(host.Library().Folders(), IO::Utf8FromPath(path), &place, &fault)) {
            ShowBadName(*driver, kOutsideFolder);
            continue;
        }
        // A "no" goes back to the name, as in the save dialogs of Windows.
        if (SomethingAt(IO::PathFromUtf8(place.libraryPath)) && !ConfirmReplace(*driver, relative))
            continue;
        // Where the scan finds the part, in the form of the loaded parts' locations, so
        // that it compares equal with a loaded part's location.
        *location = IO::Location::FromPath(NormalPartPath(place.libraryPath));
        *confirmed = 1;
        return kNoError;
    }
}

} // namespace

int32_t DialogRequest(int32_t token, uint32_t opCode, intptr_t arg1, intptr_t arg2)
{
    return Serve(token, kSlotDialogRequest, [&](Host& host) -> int32_t {
        if (opCode != kOpSaveLibPartDialog)
            return kErrUnknownRequest;
        auto* confirmed = reinterpret_cast<uint8_t*>(arg1);
        auto* location = reinterpret_cast<IO::Location*>(arg2);
        if (confirmed == nullptr || location == nullptr)
            return kErrBadParameter;
        *confirmed = 0;
        return AskPartLocation(host, location, confirmed);
    });
}

} // namespace kvhost::services
