// Answers from a list, and a record of every question and answer.
#include <algorithm>

#include "kvplatform/Texts.h"
#include "kvplatform/UiDriver.h"
#include "ui/Choices.h"

namespace KV {
namespace {

using namespace kvplatform::ui;

// The button an answer names, from 1; 0 when it names none.
int16_t AlertButton(const AlertView& alert, const std::string& answer)
{
    const auto [word, rest] = SplitWord(answer);
    if (word != "button")
        return 0;
    // A number is decided here and never tried as a button's text: with three buttons, "button 4"
    // gives 0 even if one of them reads "4".
    if (const std::optional<int16_t> number = ParseNumber(rest)) {
        const size_t count = alert.buttons.empty() ? 1 : alert.buttons.size();  // a button-less alert still closes with 1
        return *number >= 1 && size_t(*number) <= count ? *number : int16_t(0);
    }
    for (size_t i = 0; i < alert.buttons.size(); ++i)
        if (alert.buttons[i] == rest)
            return int16_t(i + 1);
    return 0;
}

// "#N" counts from 1 in the dialog's first popup only. Any other text is compared exactly with the
// entries of every item, and the first match wins. A lone "#" is too short for the numbered form
// and is looked up as an entry's text.
std::optional<DialogAction> SelectAction(const DialogView& dialog, const std::string& what)
{
    if (what.size() > 1 && what[0] == '#') {
        const DialogItemView* popup = FirstPopup(dialog);
        const std::optional<int16_t> entry = ParseNumber(what.substr(1));
        if (popup == nullptr || !entry || *entry < 1 || size_t(*entry) > popup->entries.size())
            return std::nullopt;
        return DialogAction{DialogAction::Select, popup->number, *entry};
    }
    for (const DialogItemView& item : dialog.items)
        for (size_t i = 0; i < item.entries.size(); ++i)
            if (item.entries[i] == what)
                return DialogAction{DialogAction::Select, item.number, int16_t(i + 1)};
    return std::nullopt;
}

std::optional<DialogAction> ClickAction(const DialogView& dialog, const std::string& what)
{
    // A number is taken as an item's number before any button text is compared, so a button that
    // reads "3" cannot be clicked by its text. The item need not be a button, and -1 needs no item
    // at all.
    if (const std::optional<int16_t> number = ParseNumber(what)) {
        if (*number != -1 && FindItem(dialog, *number) == nullptr)
            return std::nullopt;
        return DialogAction{DialogAction::Click, *number, 0};
    }
    if (const DialogItemView* button = FindButton(dialog, what, false))
        return DialogAction{DialogAction::Click, button->number, 0};
    return std::nullopt;
}

std::optional<DialogAction> DialogAnswer(const DialogView& dialog, const std::string& answer)
{
    const auto [word, rest] = SplitWord(answer);
    // "cancel" gives the same action as "click -1". With words after it, it matches none of the
    // forms and fits nothing.
    if (word == "cancel" && rest.empty())
        return DialogAction{DialogAction::Click, -1, 0};
    if (word == "select")
        return SelectAction(dialog, rest);
    if (word == "click")
        return ClickAction(dialog, rest);
    return std::nullopt;
}

// A number or a text after the answer's word; a number must name something a
// question can have (`lowest` and up, or -1 where the close box counts).
bool NamesSomething(const std::string& what, int16_t lowest, bool closeBox)
{
    if (what.empty())
        return false;
    const std::optional<int16_t> number = ParseNumber(what);
    // Text passes unseen, because no alert or dialog is at hand to compare it with: "button Ja"
    // passes, "button 0" does not, and "-1" passes only with closeBox.
    return !number || *number >= lowest || (closeBox && *number == -1);
}

std::string Quoted(const std::optional<std::string>& text) { return text ? "\"" + *text + "\"" : "(none)"; }

} // namespace

// Checks the form of an answer alone, before any question is known. An answer that passes can
// still miss the question it meets, for instance "button 3" at an alert with two buttons, and is
// then recorded as unanswered. `fault` is written only on failure.
bool ScriptedUiDriver::IsAnswer(const std::string& answer, std::string* fault)
{
    const auto [word, rest] = SplitWord(answer);
    bool fits = false;
    if (word == "cancel")
        fits = rest.empty();
    else if (word == "button")
        fits = NamesSomething(rest, 1, false);
    else if (word == "select")
        fits = rest.size() > 1 && rest[0] == '#' ? ParseNumber(rest.substr(1)).value_or(0) >= 1 : !rest.empty();
    else if (word == "click")
        fits = NamesSomething(rest, 1, true);
    else if (word == "name")
        fits = IsTypedFileName(CHUtf8ToCp1252(rest));
    if (!fits && fault != nullptr)
        *fault = "answer \"" + answer + "\" fits no question (answers are: button N|TEXT, select ENTRY|#N, "
                 "click N|BUTTON, name FILE, cancel)";
    return fits;
}

// Each question uses up one answer, whether it fits or not, so a misfit does not hold up the
// answers behind it. The list holds UTF-8, converted here because the views' texts it is compared
// with are Windows-1252. An empty optional means the list has run out, which callers report
// differently from a misfit.
std::optional<std::string> ScriptedUiDriver::TakeAnswer()
{
    if (answers_.empty())
        return std::nullopt;
    std::string answer = CHUtf8ToCp1252(answers_.front());
    answers_.pop_front();
    return answer;
}

void ScriptedUiDriver::NoteUnanswered(const std::string& question, const std::optional<std::string>& answer,
                                      const std::string& fallback)
{
    // The count and the note go together. The note is an event of its own, added after the event
    // of the question it belongs to.
    ++unanswered_;
    UiEvent note;
    note.kind = UiEvent::Unanswered;
    note.note = question + ": " + (answer ? "answer \"" + *answer + "\" does not fit" : "no answer left") +
                "; " + fallback;
    events_.push_back(std::move(note));
}

int16_t ScriptedUiDriver::ShowAlert(const AlertView& alert)
{
    const std::optional<std::string> answer = TakeAnswer();
    const int16_t button = answer ? AlertButton(alert, *answer) : int16_t(0);
    // Unanswered, the alert is cancelled as at a terminal: its last button, the one
    // that changes nothing ("Nein" of a question whether to replace a file).
    const auto cancel = int16_t(std::max<size_t>(alert.buttons.size(), 1));
    const int16_t result = button != 0 ? button : cancel;
    UiEvent event;
    event.kind = UiEvent::Alert;
    event.alert = alert;
    event.result = result;
    events_.push_back(std::move(event));
    // Tests `button`, not `result`, which by now holds the cancel button and would hide that no
    // answer fitted.
    if (button == 0)
        NoteUnanswered("alert " + Quoted(alert.title), answer, "button " + std::to_string(cancel));
    return result;
}

// Gathers all the actions of one dialog in a single event, from its first question until
// DialogClosed. openDialogs_ holds positions in events_, which stay right while other questions
// add their events at the end.
DialogAction ScriptedUiDriver::NextDialogAction(const DialogView& dialog)
{
    // One past the last event means "not open yet", and is also the position the new event gets
    // when it is added below.
    size_t at = events_.size();
    for (size_t open : openDialogs_)
        if (events_[open].dialog.dialogId == dialog.dialogId)
            at = open;
    if (at == events_.size()) {
        UiEvent event;
        event.kind = UiEvent::Dialog;
        events_.push_back(std::move(event));
        openDialogs_.push_back(at);
    }
    const std::optional<std::string> answer = TakeAnswer();
    const std::optional<DialogAction> fitting = answer ? DialogAnswer(dialog, *answer) : std::nullopt;
    const DialogAction action = fitting.value_or(DialogAction{});  // default: cancel
    // Stored on every call, so the record shows the dialog as last seen. For a new event this also
    // sets the dialogId by which later calls and DialogClosed find it.
    events_[at].dialog = dialog;
    events_[at].actions.push_back(action);
    if (!fitting)
        NoteUnanswered("dialog " + std::to_string(dialog.resourceId) + " \"" + dialog.title + "\"", answer,
                       "cancel");
    return action;
}

void ScriptedUiDriver::DialogClosed(const DialogView& dialog, int16_t result)
{
    for (auto it = openDialogs_.begin(); it != openDialogs_.end(); ++it)
        if (events_[*it].dialog.dialogId == dialog.dialogId) {
            events_[*it].dialog = dialog;
            events_[*it].result = result;
            // The position is dropped so that a later dialog with the same id starts an event of
            // its own. The iterator is invalid after erase, hence the return at once.
            openDialogs_.erase(it);
            return;
        }
    // Closed before the user was asked anything.
    UiEvent event;
    event.kind = UiEvent::Dialog;
    event.dialog = dialog;
    event.result = result;
    events_.push_back(std::move(event));
}

bool ScriptedUiDriver::AskFileName(const std::string& title, const std::string& proposedName,
                                   std::string* chosenName)
{
    const std::optional<std::string> answer = TakeAnswer();
    const auto [word, rest] = SplitWord(answer.value_or(""));
    // `rest` is already Windows-1252 here, so the name is checked and handed out without another
    // conversion.
    const bool chosen = answer && word == "name" && IsTypedFileName(rest);
    const bool cancelled = answer && word == "cancel" && rest.empty();
    UiEvent event;
    event.kind = UiEvent::FileName;
    event.title = title;
    event.proposedName = proposedName;
    event.chosenName = chosen ? rest : std::string();
    event.result = chosen ? 1 : 0;
    events_.push_back(std::move(event));
    // An explicit "cancel" is a fitting answer and leaves no note, although it returns false just
    // as a missing or unsuitable one does.
    if (!chosen && !cancelled)
        NoteUnanswered("file name \"" + title + "\"", answer, "cancel");
    // When no name is chosen, the caller's string keeps its old value.
    if (chosen && chosenName != nullptr)
        *chosenName = rest;
    return chosen;
}

} // namespace KV
