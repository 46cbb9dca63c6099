// DialogRequest (slot 72): 'SLPD', the host's save dialog for a library part.
//
// The user types a file name, possibly with subfolders; it lies in the first library
// folder and gets ".qbm" when typed without it. A name that would leave that folder
// (an absolute path, a ".." step, a link that leads out of the library folders) or
// that Windows refuses for a file or folder is refused and asked again. Folder names
// ignore letter case, as on Windows: a typed folder that exists in another case is that
// folder. When the file exists, the dialog asks before replacing it, as the save
// dialogs of Windows do; only a yes confirms the location, and Enter alone says no. A
// name that is a link to a part is that part: the question and the location name the
// real file, so that every rule that protects a part sees the part it would replace.
#include "services/Services.h"

#include "kvhost/library/LibraryPart.h"
#include "kvhost/library/WritePlace.h"
#include "kvhost/text/TextFold.h"
#include "kvhost/part/FileNames.h"
#include "kvhost/system/Folders.h"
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
const char kUnheldFolderName[] =
    "Ein Ordner auf diesem Weg hat einen Namen, den die Bibliothek nicht aufnehmen kann (kein UTF-8 oder "
    "Zeichen, die Windows-1252 nicht darstellen kann).";
const char kAlreadyThere[] = " ist bereits vorhanden. M\xF6" "chten Sie sie ersetzen?";
// In the platform's order, "Ja" first: "Nein" is the last button, the one that Enter,
// a cancelled question and a script without an answer left choose, which must not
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

// True when the user says yes to replacing the file that `shown` names.
bool ConfirmReplace(KV::UiDriver& driver, const std::string& shown)
{
    KV::AlertView alert;
    alert.kind = -2;
    alert.title = kDialogTitle;
    alert.largeText = shown + kAlreadyThere;
    alert.buttons = {kYes, kNo};
    alert.defaultButton = 2;
    return driver.ShowAlert(alert) == 1;
}

// `relative` (Windows-1252) with each folder that exists under `folder` spelled as it
// exists, in whatever letter case it was typed, so that a save goes into that folder
// and makes no second one beside it, and its location is that of the parts in it.
// The folder in the very case typed comes first, then the first by byte.
std::string ExistingFolderCase(const Path& folder, const std::string& relative)
{
    std::string spelled;
    Path current = folder;
    size_t start = 0;
    for (size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', start)) {
        std::string step = relative.substr(start, slash - start);
        std::string match;
        std::vector<FolderEntry> entries;
        std::string unlisted;  // a folder that cannot be listed keeps the case typed
        ListFolder(current, &entries, &unlisted);
        for (const FolderEntry& entry : entries) {
            std::string name;
            if (match != step && LibraryNameFault(IO::Utf8FromPath(entry.path.filename()), &name) == NameFault::None &&
                EqualIgnoringCase(name, step) && entry.target == EntryKind::Folder &&
                (match.empty() || name == step || name < match))
                match = name;
        }
        if (!match.empty())
            step = match;
        spelled += step + "/";
        current /= IO::PathFromUtf8(CHCp1252ToUtf8(step));
        start = slash + 1;
    }
    return spelled + relative.substr(start);
}

// How the replace question names the real file at `libraryPath`, which a link of the
// typed name leads to: relative to the first library folder where it lies in it.
std::string ShownRealPath(const std::string& folder, const std::string& libraryPath)
{
    const Path relative =
        IO::PathFromUtf8(libraryPath).lexically_relative(IO::PathFromUtf8(NormalPartPath(folder)));
    const bool inFolder = !relative.empty() && *relative.begin() != "..";
    return CHUtf8ToCp1252(inFolder ? IO::Utf8FromPath(relative) : libraryPath);
}

// Anything at `path`, a link that leads nowhere and a damaged part file the library
// refused included: a save there replaces it.
bool SomethingAt(const Path& path)
{
    const EntryKind kind = KindOfEntry(path);
    return kind != EntryKind::NotThere && kind != EntryKind::Unknown;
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
        const std::string typedRelative = RelativePartName(typed, &fault);
        if (typedRelative.empty()) {
            ShowBadName(*driver, fault);
            continue;
        }
        const Path folder = IO::PathFromUtf8(host.Library().Folders().front());
        const std::string relative = ExistingFolderCase(folder, typedRelative);
        const Path path = folder / IO::PathFromUtf8(CHCp1252ToUtf8(relative));
        // Links resolved as the write resolves them: a name that a link leads out of the
        // library folders leaves them as ".." does; a link to a part is that part.
        WritePlace place;
        NameFault folderNameFault = NameFault::None;
        if (!FindWritePlace(host.Library().Folders(), IO::Utf8FromPath(path), &place, &fault, &folderNameFault)) {
            ShowBadName(*driver, folderNameFault != NameFault::None ? kUnheldFolderName : kOutsideFolder);
            continue;
        }
        // A "no" goes back to the name, as in the save dialogs of Windows.
        const bool throughLink = place.libraryPath != NormalPartPath(IO::Utf8FromPath(path));
        if (SomethingAt(IO::PathFromUtf8(place.libraryPath)) &&
            !ConfirmReplace(*driver, throughLink ? ShownRealPath(host.Library().Folders().front(), place.libraryPath)
                                                 : relative))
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
