/*
 * Passes each question to another driver for its answer and prints what the scripted driver
 * recorded about it. A callback runs before a question outside a dialog, so that earlier output
 * can come first. While a dialog is open both the callback and the printing wait, and DialogClosed
 * releases the record.
 */
#include "kvhost/session/EchoingUiDriver.h"

#include <ostream>
#include <sstream>

namespace kvhost {

EchoingUiDriver::EchoingUiDriver(KV::UiDriver& answering, KV::ScriptedUiDriver* scripted, std::ostream& out,
                                 std::function<void()> beforeQuestion)
    : answering_(answering), scripted_(scripted), out_(out), beforeQuestion_(std::move(beforeQuestion))
{
}

void EchoingUiDriver::BeginQuestion()
{
    // Inside an open dialog everything is printed with the dialog when it closes.
    if (openDialogs_ == 0 && beforeQuestion_)
        beforeQuestion_();
}

void EchoingUiDriver::PrintRecorded()
{
    // Without a scripted driver there is no record to print, and the answers still pass through.
    if (scripted_ == nullptr || openDialogs_ > 0 || scripted_->Events().empty())
        return;
    std::istringstream lines(scripted_->Transcript());
    for (std::string line; std::getline(lines, line);)
        out_ << "  " << line << "\n";
    // Cleared once printed, so the next call does not repeat these lines.
    scripted_->ClearEvents();
}

int16_t EchoingUiDriver::ShowAlert(const KV::AlertView& alert)
{
    BeginQuestion();
    int16_t button = answering_.ShowAlert(alert);
    PrintRecorded();
    return button;
}

KV::DialogAction EchoingUiDriver::NextDialogAction(const KV::DialogView& dialog)
{
    // The first question of a dialog opens it; DialogClosed ends it.
    if (openDialogs_ == 0) {
        // Must come before openDialogs_ is set, because both calls do nothing while a dialog is
        // open.
        BeginQuestion();
        PrintRecorded();
        openDialogs_ = 1;
    }
    return answering_.NextDialogAction(dialog);
}

void EchoingUiDriver::DialogClosed(const KV::DialogView& dialog, int16_t result)
{
    // The answering driver hears of the close first, so anything it records then is still printed
    // below.
    answering_.DialogClosed(dialog, result);
    openDialogs_ = 0;
    PrintRecorded();
}

bool EchoingUiDriver::AskFileName(const std::string& title, const std::string& proposedName,
                                  std::string* chosenName)
{
    BeginQuestion();
    bool chosen = answering_.AskFileName(title, proposedName, chosenName);
    PrintRecorded();
    return chosen;
}

} // namespace kvhost
