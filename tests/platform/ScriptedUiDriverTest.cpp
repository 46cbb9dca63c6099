/*
 * Checks how a driver answers alerts, dialogs and file name questions from a queue of scripted
 * lines, and what it records meanwhile. A question takes the next line from the queue even when
 * that line does not fit it; an unfitting or missing line cancels the question and adds an
 * Unanswered event after the question's own. Scripts and transcripts are UTF-8 while the texts
 * passed in and handed back are Windows-1252, so matching a label crosses both encodings. A dialog
 * is answered one action at a time through NextDialogAction and ends with DialogClosed.
 */
#include <gtest/gtest.h>

#include "UiViews.h"
#include "kvplatform/UiDriver.h"

namespace {

using kvtest::TypeDialogView;
using KV::DialogAction;
using KV::UiEvent;

// The two buttons make button 2 the last one, which the tests below expect whenever no answer
// fits. smallText stays unset.
KV::AlertView WarningAlert()
{
    KV::AlertView alert;
    alert.kind = -2;
    alert.title = "Warnung!";
    // The literal is split after \xFC because a hex escape swallows every hex digit that follows
    // it; unsplit, the "be" of the word would become part of the escape.
    alert.largeText = "Das Add-On kann dieses Macro nicht \xFC" "berschreiben:\r\n\"Sammlung\"";
    alert.buttons = {"OK", "Anderen Namen w\xE4hlen"};
    return alert;
}

TEST(ScriptedUiDriverTest, RecordsAnAlertsTextsAndButtonsExactly)
{
    KV::ScriptedUiDriver driver({"button 2"});
    const KV::AlertView alert = WarningAlert();
    EXPECT_EQ(driver.ShowAlert(alert), 2);
    ASSERT_EQ(driver.Events().size(), 1u);
    const UiEvent& event = driver.Events()[0];
    EXPECT_EQ(event.kind, UiEvent::Alert);
    EXPECT_EQ(event.alert.kind, -2);
    EXPECT_EQ(event.alert.title, alert.title);
    EXPECT_EQ(event.alert.largeText, alert.largeText);
    // A text that was left unset must be recorded as absent, not as an empty string.
    EXPECT_FALSE(event.alert.smallText.has_value());
    EXPECT_EQ(event.alert.buttons, alert.buttons);
    EXPECT_EQ(event.result, 2);
    EXPECT_EQ(driver.AnswersLeft(), 0u);
}

TEST(ScriptedUiDriverTest, AlertAnswers)
{
    struct Case {
        const char* answer;  // null: none left
        int16_t button;
        bool fits;
    };
    // Labels must match in case, so "button ok" misses OK, while extra spaces around a number do
    // no harm. Numbers run from 1 to the count of buttons, which rules out 0 and 3 here.
    const Case cases[] = {
        {"button 1", 1, true},
        {"  button   2 ", 2, true},
        {"button Anderen Namen wählen", 2, true},
        {"button OK", 1, true},
        // Unanswered: cancelled with the last button, the one that changes nothing.
        {"button ok", 2, false},
        {"button 3", 2, false},
        {"button 0", 2, false},
        {"click 1", 2, false},
        {nullptr, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "(none)");
        KV::ScriptedUiDriver driver;
        // The null row queues nothing, so the alert meets an empty queue.
        if (c.answer)
            driver.AddAnswer(c.answer);
        EXPECT_EQ(driver.ShowAlert(WarningAlert()), c.button);
        // The alert's own event comes first in both cases. "button 3" therefore leaves two events,
        // Alert and then Unanswered, and both report on the same question.
        ASSERT_EQ(driver.Events().size(), c.fits ? 1u : 2u);
        EXPECT_EQ(driver.Events()[0].result, c.button);
        if (!c.fits) {
            EXPECT_EQ(driver.Events()[1].kind, UiEvent::Unanswered);
        }
        EXPECT_EQ(driver.AnswersLeft(), 0u) << "an answer is used up even when it does not fit";
    }
}

// An unfitting answer gives a click on item -1, the same action as a plain "cancel"; just the
// number of events tells the two apart.
TEST(ScriptedUiDriverTest, DialogAnswers)
{
    struct Case {
        const char* answer;  // null: none left
        DialogAction::Kind kind;
        int16_t item, entry;
        bool fits;
    };
    // "select" works on the popup, item 4, by entry text or by "#" and a number counted from 1, so
    // "#3" misses in a popup of two. "click" takes an item's number or a button's text, and -1
    // closes the dialog without an item.
    const Case cases[] = {
        {"select Tür", DialogAction::Select, 4, 2, true},
        {"select #1", DialogAction::Select, 4, 1, true},
        {"select #3", DialogAction::Click, -1, 0, false},
        {"select Tor", DialogAction::Click, -1, 0, false},
        {"click 3", DialogAction::Click, 3, 0, true},
        {"click Abbrechen", DialogAction::Click, 2, 0, true},
        {"click Auswählen", DialogAction::Click, 1, 0, true},
        {"click -1", DialogAction::Click, -1, 0, true},
        {"click 9", DialogAction::Click, -1, 0, false},
        {"cancel", DialogAction::Click, -1, 0, true},
        {"button 1", DialogAction::Click, -1, 0, false},
        {nullptr, DialogAction::Click, -1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "(none)");
        KV::ScriptedUiDriver driver;
        if (c.answer)
            driver.AddAnswer(c.answer);
        const KV::DialogView view = TypeDialogView({"Fenster", "T\xFCr"}, 1);
        const DialogAction action = driver.NextDialogAction(view);
        EXPECT_EQ(action.kind, c.kind);
        EXPECT_EQ(action.item, c.item);
        if (c.kind == DialogAction::Select) {
            EXPECT_EQ(action.entry, c.entry);
        }
        // The result comes from the caller, not from the action: 2 is passed in each case and must
        // turn up in the dialog's event, even after a click on item 1.
        driver.DialogClosed(view, 2);
        ASSERT_EQ(driver.Events().size(), c.fits ? 1u : 2u);
        EXPECT_EQ(driver.Events()[0].kind, UiEvent::Dialog);
        // The click that stands in for an unfitting answer is recorded as an action too.
        EXPECT_EQ(driver.Events()[0].actions.size(), 1u);
        EXPECT_EQ(driver.Events()[0].result, 2);
    }
}

TEST(ScriptedUiDriverTest, FileNameAnswers)
{
    // Four answers meet five questions. The third has a control byte in its name and the fourth
    // has no name at all, so both are used up without fitting.
    KV::ScriptedUiDriver driver({"name Tür.qbm", "cancel", "name T\x01r.qbm", "name"});
    std::string chosen;
    EXPECT_TRUE(driver.AskFileName("Sichern", "Bestandteil ohne Namen", &chosen));
    EXPECT_EQ(chosen, "T\xFCr.qbm");
    // A marker value: the four questions that follow all fail, and none of them may write to the
    // output string.
    chosen = "unchanged";
    EXPECT_FALSE(driver.AskFileName("Sichern", "Bestandteil ohne Namen", &chosen));
    EXPECT_FALSE(driver.AskFileName("Sichern", "Bestandteil ohne Namen", &chosen)) << "no control bytes";
    EXPECT_FALSE(driver.AskFileName("Sichern", "Bestandteil ohne Namen", &chosen));
    EXPECT_FALSE(driver.AskFileName("Sichern", "Bestandteil ohne Namen", &chosen)) << "none left";
    EXPECT_EQ(chosen, "unchanged");

    std::vector<UiEvent::Kind> kinds;
    for (const UiEvent& event : driver.Events())
        kinds.push_back(event.kind);
    // "cancel" is a proper answer and leaves a lone FileName event. The last three questions each
    // leave a pair, which makes 1 + 1 + 3 * 2 = 8 events.
    EXPECT_EQ(kinds, (std::vector<UiEvent::Kind>{UiEvent::FileName, UiEvent::FileName, UiEvent::FileName,
                                                 UiEvent::Unanswered, UiEvent::FileName, UiEvent::Unanswered,
                                                 UiEvent::FileName, UiEvent::Unanswered}));
    EXPECT_EQ(driver.Events()[0].title, "Sichern");
    EXPECT_EQ(driver.Events()[0].proposedName, "Bestandteil ohne Namen");
    EXPECT_EQ(driver.Events()[0].chosenName, "T\xFCr.qbm");
    EXPECT_EQ(driver.Events()[0].result, 1);
    EXPECT_EQ(driver.Events()[1].result, 0);
}

TEST(ScriptedUiDriverTest, TranscriptShowsEveryEventReadably)
{
    KV::ScriptedUiDriver driver({"button 1", "select #2", "click 1", "name Tür.qbm"});
    driver.ShowAlert(WarningAlert());
    KV::DialogView view = TypeDialogView({"Fenster", "T\xFCr"}, 1);
    driver.NextDialogAction(view);
    // The test plays the host here and moves the selection itself, since the driver gets a const
    // view in the other tests and only reports the action. Index 3 is item 4, because item numbers
    // count from 1. The transcript lists the dialog once, with entry 2 selected although it opened
    // with entry 1.
    view.items[3].selectedEntry = 2;
    driver.NextDialogAction(view);
    driver.DialogClosed(view, 1);
    std::string chosen;
    driver.AskFileName("Sichern", "Bestandteil ohne Namen", &chosen);
    // All four answers are gone by now, and this alert has no buttons either; the driver then
    // falls back on button 1.
    driver.ShowAlert(KV::AlertView{-3, "Kommentar", std::nullopt, std::nullopt, {}});

    // Line breaks and quotes inside a text are escaped, so a text with several lines still takes
    // one line of the transcript.
    EXPECT_EQ(driver.Transcript(),
              "alert warning (-2)\n"
              "  title: \"Warnung!\"\n"
              "  large text: \"Das Add-On kann dieses Macro nicht überschreiben:\\r\\n\\\"Sammlung\\\"\"\n"
              "  small text: (none)\n"
              "  buttons: 1 \"OK\", 2 \"Anderen Namen wählen\"\n"
              "  answer: button 1\n"
              "dialog 32501 \"Komponenten-Typ auswählen\" (300 x 120)\n"
              "  item 1 button \"Auswählen\"\n"
              "  item 2 button \"Abbrechen\"\n"
              "  item 3 text \"Verfügbare Typen:\"\n"
              "  item 4 popup: 1 \"Fenster\", 2 \"Tür\" [selected]\n"
              "  item 5 separator\n"
              "  action: select item 4 entry 2\n"
              "  action: click item 1\n"
              "  result: 1\n"
              "file name \"Sichern\"\n"
              "  proposed: \"Bestandteil ohne Namen\"\n"
              "  answer: \"Tür.qbm\"\n"
              "alert note (-3)\n"
              "  title: \"Kommentar\"\n"
              "  large text: (none)\n"
              "  small text: (none)\n"
              "  buttons: (none)\n"
              "  answer: button 1\n"
              "unanswered: alert \"Kommentar\": no answer left; button 1\n");
}

// What a script may write after "answer": only what some question can take.
TEST(ScriptedUiDriverTest, AnAnswerIsRecognisedByItsFormAlone)
{
    // No question is at hand, so a label or number is not compared with real buttons or entries:
    // "select Regal-Container" passes on its form.
    const char* const fitting[] = {"button 1", "button Anderen Namen wählen", "select Regal-Container", "select #2",
                                   "click 1", "click -1", "click Auswählen", "name Neu/Mein Regal", "cancel"};
    // -1 is allowed for "click", where it closes a dialog, but not for "button". A name may
    // contain a folder, yet ".." is refused.
    const char* const refused[] = {"buton 1", "button", "button 0", "button -1", "select", "select #0", "select #x",
                                   "click", "click 0", "name", "name ..", "cancel now", "Auswählen", ""};
    std::string fault;
    for (const char* answer : fitting)
        EXPECT_TRUE(KV::ScriptedUiDriver::IsAnswer(answer, &fault)) << answer << ": " << fault;
    for (const char* answer : refused) {
        // Emptied for each answer, so that the message of the previous one cannot satisfy the
        // check below.
        fault.clear();
        EXPECT_FALSE(KV::ScriptedUiDriver::IsAnswer(answer, &fault)) << answer;
        EXPECT_NE(fault.find("fits no question"), std::string::npos) << answer;
    }
}

// Unanswered questions are counted for the whole session, also once the transcript
// has been taken.
TEST(ScriptedUiDriverTest, CountsUnansweredQuestionsAcrossClearedTranscripts)
{
    // "click 1" suits a dialog, so the first alert uses it up without an answer and the second
    // finds the queue empty: 1 + 1 = 2, although the first event has been cleared.
    KV::ScriptedUiDriver driver({"click 1"});
    driver.ShowAlert(WarningAlert());
    driver.ClearEvents();
    driver.ShowAlert(WarningAlert());
    EXPECT_EQ(driver.UnansweredCount(), 2u);
}

} // namespace
