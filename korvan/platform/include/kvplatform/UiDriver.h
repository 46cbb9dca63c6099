// What the user sees and answers: the host installs one UI driver, and the dialog
// library and the host's own dialogs go through it. All texts are Windows-1252.
#pragma once

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace KV {

struct AlertView {
    int16_t kind = 0;                        // -1 error, -2 warning, -3 note
    std::optional<std::string> title, largeText, smallText;
    std::vector<std::string> buttons;        // the present button texts, in order
    int16_t defaultButton = 1;               // the button Enter chooses, from 1
};

// The kinds of dialog item, as a dialog resource numbers them.
constexpr int16_t kItemButton = 1;
constexpr int16_t kItemPopup = 5;
constexpr int16_t kItemStaticText = 13;
constexpr int16_t kItemSeparator = 15;

struct DialogItemView {
    int16_t number = 0;
    int16_t kind = 0;                        // one of the kItem kinds
    int16_t style = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;
    std::string text;                        // buttons and static texts
    std::vector<std::string> entries;        // popups
    int16_t selectedEntry = 0;               // popups: from 1, 0 none
};

struct DialogView {
    int16_t resourceId = 0;
    int16_t dialogId = 0;                    // the open dialog's own id (not the resource id)
    int16_t width = 0, height = 0;
    std::string title;
    std::vector<DialogItemView> items;
};

struct DialogAction {
    enum Kind { Click, Select } kind = Click;
    int16_t item = -1;                       // Click -1: the close box (cancel)
    int16_t entry = 0;                       // Select: the popup entry, from 1
};

class UiDriver {
public:
    virtual ~UiDriver() = default;
    // Returns the button chosen, from 1.
    virtual int16_t ShowAlert(const AlertView& alert) = 0;
    // The next thing the user does in an open dialog.
    virtual DialogAction NextDialogAction(const DialogView& dialog) = 0;
    virtual void DialogClosed(const DialogView& dialog, int16_t result) = 0;
    // The host's save dialog for a library part: false when cancelled.
    virtual bool AskFileName(const std::string& title, const std::string& proposedName,
                             std::string* chosenName) = 0;
};

// The driver in use; without one, alerts answer 1, dialogs are cancelled and file
// names are refused.
void SetUiDriver(UiDriver* driver);
UiDriver* GetUiDriver();

// Everything a scripted driver showed, in order.
struct UiEvent {
    enum Kind { Alert, Dialog, FileName, Unanswered } kind = Alert;
    AlertView alert;                         // Alert
    DialogView dialog;                       // Dialog: as last shown
    std::vector<DialogAction> actions;       // Dialog: what the script did
    int16_t result = 0;                      // Alert: button; Dialog: result; FileName: 1 chosen, 0 cancelled
    std::string title;                       // FileName: the save dialog's title
    std::string proposedName, chosenName;    // FileName
    std::string note;                        // Unanswered: what was asked when no answer was left or it did not fit
};

// Answers from a list, one per question:
//   alerts:      "button N" or "button <text>"        (none left: the last button)
//   dialogs:     "select <entry text>", "select #N", "click N", "click <button text>",
//                "cancel" (a click on -1)              (none left: cancel)
//   file names:  "name <file name>", "cancel"         (none left: cancel)
// Answers are UTF-8; the driver converts them to Windows-1252. An answer that does not
// fit the question (a button, item, entry or text the question lacks; a file name
// with a folder in it) is used up, recorded as Unanswered, and the default is taken.
class ScriptedUiDriver : public UiDriver {
public:
    ScriptedUiDriver() = default;
    explicit ScriptedUiDriver(std::deque<std::string> answers) : answers_(std::move(answers)) {}

    // True when `answer` has one of the forms above, so that some question can take
    // it; false, with what is wrong, for anything else ("buton 1", "button 0", "name").
    static bool IsAnswer(const std::string& answer, std::string* fault);

    void AddAnswer(const std::string& answer) { answers_.push_back(answer); }
    size_t AnswersLeft() const { return answers_.size(); }
    // The questions that got no answer or one that did not fit, since the start;
    // ClearEvents keeps the count.
    size_t UnansweredCount() const { return unanswered_; }
    const std::vector<UiEvent>& Events() const { return events_; }
    void ClearEvents() { events_.clear(); }
    // The events as readable UTF-8 text, one block per event.
    std::string Transcript() const;

    int16_t ShowAlert(const AlertView& alert) override;
    DialogAction NextDialogAction(const DialogView& dialog) override;
    void DialogClosed(const DialogView& dialog, int16_t result) override;
    bool AskFileName(const std::string& title, const std::string& proposedName,
                     std::string* chosenName) override;

private:
    // The next answer in Windows-1252, used up; none when the list is empty.
    std::optional<std::string> TakeAnswer();
    void NoteUnanswered(const std::string& question, const std::optional<std::string>& answer,
                        const std::string& fallback);

    std::deque<std::string> answers_;
    std::vector<UiEvent> events_;
    size_t unanswered_ = 0;
    std::vector<size_t> openDialogs_;        // events_ positions of the open dialogs, innermost last
};

// Draws alerts and dialogs as framed boxes of text (UTF-8; a dialog's items where
// their rectangles put them) and reads every choice from the keyboard, one line per
// answer. Alerts: a button's number or text, Enter for the default one. Dialogs: an entry's
// number or text chooses it in the (first) popup, "b<N>" or a button's text presses
// button item N, Enter presses item 1, "x" closes the dialog. File names: a name
// (subfolders with "/"), Enter alone for the proposed one, "-" cancels. Wrong input
// gets a short hint and the question again. The end of input (Ctrl-D) cancels the
// question it interrupts and no more: the input can be read on afterwards. A cancelled
// alert answers its last button (the one that changes nothing: "Nein", "Abbrechen";
// the only one when it has one). With `echoInput` each line read is written out after its prompt, so that
// the output reads whole when the input does not come from a terminal.
class TerminalUiDriver : public UiDriver {
public:
    TerminalUiDriver(std::istream& in, std::ostream& out, bool echoInput = false)
        : in_(in), out_(out), echoInput_(echoInput) {}

    int16_t ShowAlert(const AlertView& alert) override;
    DialogAction NextDialogAction(const DialogView& dialog) override;
    void DialogClosed(const DialogView& dialog, int16_t result) override;
    bool AskFileName(const std::string& title, const std::string& proposedName,
                     std::string* chosenName) override;

private:
    // The next line, trimmed; false at the end of input.
    bool ReadLine(std::string* line);

    std::istream& in_;
    std::ostream& out_;
    bool echoInput_;
    bool closeBoxClicked_ = false;  // the open dialog's last action was its close box
};

} // namespace KV
