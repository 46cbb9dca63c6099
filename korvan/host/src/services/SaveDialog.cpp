// DialogRequest (slot 72): 'SLPD', the host's save dialog for a library part.
//
// The user types a file name, possibly with subfolders; it lies in the first library
// folder and gets ".qbm" when typed without it. A name that would leave that folder
// (an absolute path, a ".." step) is refused and asked again.
#include "services/Services.h"

#include <filesystem>

#include "kvhost/library/LibraryPart.h"
#include "kvhost/library/TextFold.h"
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

std::string Trimmed(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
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
        bool hasControl = false;
        for (unsigned char c : step)
            hasControl = hasControl || c < 0x20;
        if (step.empty() || step == "." || step == ".." || hasControl) {
            *fault = step.empty() ? kEmptyName : kOutsideFolder;
            return std::string();
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    if (FoldCase(name.size() >= 4 ? name.substr(name.size() - 4) : name) != ".qbm")
        name += ".qbm";
    return name;
}

std::string ProposedName(const IO::Location& location)
{
    IO::Name name;
    if (location.GetLastLocalName(&name) != 0)
        return std::string();
    return name.ToString().ToCStr(0, -1, 0, 0);
}

int32_t AskPartLocation(const Host& host, IO::Location* location, uint8_t* confirmed)
{
    KV::UiDriver* driver = KV::GetUiDriver();
    if (driver == nullptr || host.Library().Folders().empty())
        return kErrCancelled;
    std::string proposed = ProposedName(*location);
    std::string relative;
    for (;;) {
        std::string typed;
        if (!driver->AskFileName(kDialogTitle, proposed, &typed))
            return kErrCancelled;
        std::string fault;
        relative = RelativePartName(typed, &fault);
        if (!relative.empty())
            break;
        KV::AlertView alert;
        alert.kind = -2;
        alert.title = kBadNameTitle;
        alert.largeText = fault;
        alert.buttons = {"OK"};
        driver->ShowAlert(alert);
    }
    std::filesystem::path path =
        IO::PathFromUtf8(host.Library().Folders().front()) / IO::PathFromUtf8(CHCp1252ToUtf8(relative));
    // The same form as the locations of loaded parts, so that the two compare equal.
    *location = IO::Location::FromPath(NormalPartPath(IO::Utf8FromPath(path)));
    *confirmed = 1;
    return kNoError;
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
