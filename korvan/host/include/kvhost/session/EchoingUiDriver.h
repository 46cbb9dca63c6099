// The UI driver of a session: passes every question to the driver that answers it
// (the terminal, or the script's answers), and first lets the session print what
// happened in the library since the last question, so that the session's output
// keeps the order of events. With a scripted driver it also prints each question
// and its answer as the driver recorded them.
#pragma once

#include <functional>
#include <iosfwd>

#include "kvplatform/UiDriver.h"

namespace kvhost {

class EchoingUiDriver : public KV::UiDriver {
public:
    // `scripted` is `answering` when the script answers, else null.
    EchoingUiDriver(KV::UiDriver& answering, KV::ScriptedUiDriver* scripted, std::ostream& out,
                    std::function<void()> beforeQuestion);

    int16_t ShowAlert(const KV::AlertView& alert) override;
    KV::DialogAction NextDialogAction(const KV::DialogView& dialog) override;
    void DialogClosed(const KV::DialogView& dialog, int16_t result) override;
    bool AskFileName(const std::string& title, const std::string& proposedName,
                     std::string* chosenName) override;

    // Prints what the scripted driver recorded and has not been printed yet.
    void PrintRecorded();

private:
    void BeginQuestion();

    KV::UiDriver& answering_;
    KV::ScriptedUiDriver* scripted_;
    std::ostream& out_;
    std::function<void()> beforeQuestion_;
    int openDialogs_ = 0;
};

} // namespace kvhost
