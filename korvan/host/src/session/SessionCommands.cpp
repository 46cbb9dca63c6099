// The commands of a session.
#include "kvhost/session/Session.h"

#include <cstdio>
#include <cstring>
#include <ostream>

#include "kvhost/session/PartListing.h"
#include "kvhost/text/Words.h"
#include "kvplatform/Resources.h"
#include "kvplatform/Texts.h"

namespace kvhost {

namespace {

// Printed by `help` and at the end of the usage text of `korvan run`. Nothing ties it to the
// branches of Execute, so a new command has to be added in both places.
const char kHelp[] =
    "  menu                     choose the add-on's menu command\n"
    "  select all|none|WHICH... select plan elements by number (from 1) or name\n"
    "  plan                     show the plan and its selection\n"
    "  answer TEXT              (scripts) answer the next question the add-on asks:\n"
    "                           an alert \"button N|TEXT\"; a dialog \"select ENTRY|#N\"\n"
    "                           or \"click N|BUTTON\"; the save dialog \"name FILE\";\n"
    "                           \"cancel\" closes a dialog or the save dialog\n"
    "  reload                   read the library folders again\n"
    "  list                     list the loaded library parts\n"
    "  show NAME|#INDEX         show a library part\n"
    "  help                     this list\n"
    "  quit                     end the session\n";

} // namespace

const char* Session::CommandHelp()
{
    return kHelp;
}

namespace {

std::string Trimmed(const std::string& text)
{
    // Text of blanks only gives an empty string. Otherwise a last non-blank surely exists: for " a
    // b " first is 1 and last is 3, so three characters are kept.
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The menu command's label: string 1 of its string list, up to the host's markup.
std::string MenuLabel(RSModuleId module, int32_t listId)
{
    const RSResource* list = RSFindResource(module, RSType::Named("STRS"), uint16_t(listId));
    if (list == nullptr || list->size <= 4)
        return std::string();
    // The text starts after the first four bytes, and the check above leaves at least one byte to
    // look at. strnlen keeps the scan inside the resource when no zero byte ends the text. A label
    // "Open^X" is cut to "Open"; without a '^' the whole text stays.
    const char* text = reinterpret_cast<const char*>(list->data + 4);
    std::string first(text, strnlen(text, list->size - 4));
    return CHCp1252ToUtf8(first.substr(0, first.find('^')));
}

// An answer that some question can take; false with the fault.
bool CheckAnswer(const std::string& answer, std::string* error)
{
    // Checked when the script gives the answer, so a bad one fails at its own line and not at a
    // later question.
    if (answer.empty()) {
        *error = "answer what?";
        return false;
    }
    return KV::ScriptedUiDriver::IsAnswer(answer, error);
}

// %g keeps six significant digits and drops trailing zeros: 2.50 prints as 2.5, and 1234567 as
// 1.23457e+06. The text is for reading, not for getting the exact value back.
std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

void Session::PrintSelection()
{
    std::vector<const PlanElement*> selected = host_.GetPlan().Selected();
    out_ << "  selected: " << selected.size() << " of " << host_.GetPlan().Elements().size() << " elements";
    // Without an extent the line ends after the counts.
    if (auto extent = host_.GetPlan().SelectionExtent())
        out_ << ", extent " << Number(extent->SizeX()) << " x " << Number(extent->SizeY()) << " x "
             << Number(extent->SizeZ());
    out_ << "\n";
}

Session::Outcome Session::RunMenuCommand(std::string* error)
{
    kvsdk::MenuHandlerProc handler = host_.MenuHandler();
    if (handler == nullptr) {
        *error = "the add-on installed no menu handler";
        return Outcome::Failed;
    }
    // Printed before the handler runs, so the events and questions the command causes stand below
    // it.
    out_ << "  [host] menu command \"" << MenuLabel(addOn_->ResourceModule(), host_.MenuHandlerListId())
         << "\"\n";
    kvsdk::MenuParams params{};
    params.menuListId = int16_t(host_.MenuHandlerListId());
    // Item 1 goes with the label printed above, which is string 1 of the same list.
    params.itemIndex = 1;
    int32_t result = host_.RunMenuCommand(&params);
    PrintEvents();
    ui_->PrintRecorded();
    // A nonzero result is shown but does not fail the command, so a script goes on with its next
    // line.
    if (result != 0)
        out_ << "  [host] the menu handler returned " << result << "\n";
    return Outcome::Continue;
}

Session::Outcome Session::SelectElements(const std::vector<std::string>& words, std::string* error)
{
    if (words.empty()) {
        *error = "select what? all, none, or element numbers or names";
        return Outcome::Failed;
    }
    if (host_.GetPlan().Elements().empty() && words != std::vector<std::string>{"none"}) {
        *error = "the plan has no elements to select (korvan run --plan FILE loads a plan)";
        return Outcome::Failed;
    }
    if (words.size() == 1 && words[0] == "all")
        host_.GetPlan().SelectAll();
    else if (words.size() == 1 && words[0] == "none")
        host_.GetPlan().SelectNone();
    else if (!host_.GetPlan().Select(words, error))
        return Outcome::Failed;
    PrintSelection();
    return Outcome::Continue;
}

void Session::PrintPlan()
{
    const std::vector<PlanElement>& elements = host_.GetPlan().Elements();
    for (size_t i = 0; i < elements.size(); ++i) {
        const PlanElement& e = elements[i];
        out_ << "  " << (e.selected ? "* " : "  ") << i + 1 << " " << e.kind << " \"" << e.name << "\" at "
             << Number(e.x) << ", " << Number(e.y) << ", " << Number(e.z) << " size " << Number(e.width)
             << " x " << Number(e.depth) << " x " << Number(e.height) << "\n";
    }
    PrintSelection();
}

Session::Outcome Session::QueueAnswer(const std::string& answer, std::string* error)
{
    if (scripted_ == nullptr) {
        *error = "answers come from the keyboard in an interactive session";
        return Outcome::Failed;
    }
    if (!CheckAnswer(answer, error))
        return Outcome::Failed;
    scripted_->AddAnswer(answer);
    return Outcome::Continue;
}

void Session::Reload()
{
    std::vector<std::string> notes;
    const bool wasWhole = host_.NotReadWhole().empty();
    const std::vector<std::string> problems = host_.ReloadLibrary(&notes);
    // The progress line of the refresh, still open, ends before the load's words.
    if (progress_)
        PrintEvents();
    PrintLoadWords(out_, "  ", problems, notes);
    if (host_.NotReadWhole().empty() && !wasWhole)
        out_ << "  note: the library was read whole"
             << (host_.WriteRefusal().empty() ? "; writes are allowed again" : "") << "\n";
    PrintEvents();
    out_ << "  library: " << PartCount(host_.Library()) << "\n";
}

Session::Outcome Session::Show(const std::string& rest, const std::vector<std::string>& words, std::string* error)
{
    if (rest.empty()) {
        *error = "show what? a part's name or #INDEX (list shows them)";
        return Outcome::Failed;
    }
    const std::string which = words.size() == 1 ? words[0] : rest;
    const int32_t index = FindPartForUser(host_, which);
    if (index == 0) {
        *error = "no library part '" + which + "'";
        return Outcome::Failed;
    }
    ShowPart(host_, index, out_);
    return Outcome::Continue;
}

Session::Outcome Session::Execute(const std::string& line, std::string* error)
{
    if (IsBlankOrComment(line))
        return Outcome::Continue;
    const std::string text = Trimmed(line);
    const size_t blank = text.find_first_of(" \t");
    const std::string command = text.substr(0, blank);
    const std::string rest = blank == std::string::npos ? std::string() : Trimmed(text.substr(blank));
    std::vector<std::string> words;
    if (!SplitWords(rest, &words, error))
        return Outcome::Failed;

    if (command == "quit" || command == "exit")
        return Outcome::Quit;
    if (command == "menu")
        return RunMenuCommand(error);
    if (command == "select")
        return SelectElements(words, error);
    if (command == "answer")
        return QueueAnswer(rest, error);
    if (command == "show")
        return Show(rest, words, error);
    if (command == "help")
        out_ << kHelp;
    else if (command == "plan")
        PrintPlan();
    else if (command == "reload")
        Reload();
    else if (command == "list")
        ListParts(host_, out_);
    else {
        *error = "unknown command '" + command + "' (help lists the commands)";
        return Outcome::Failed;
    }
    return Outcome::Continue;
}

} // namespace kvhost
