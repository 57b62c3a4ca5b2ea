/*
 * Types a line into a dialog label from a member buffer, one character per step. Each new line
 * refills the buffer, empties the label and replaces the running routine, because the routine
 * reads that shared buffer as it goes.
 */
#include "game/screens/TypingText.h"

namespace tg::game {

void TypingText::describe(Schema<TypingText>& s) {
    s.field("TimePause", &TypingText::TimePause);
    s.field("DlgBar_Text", &TypingText::DlgBar_Text);
    s.operation("ShowDlgBar", &TypingText::ShowDlgBar);
}

void TypingText::onStart() {
    ShowDlgBar(
        "Welcome commander !. it's me Quilla in this mission you need to clear up the town from the Criminals... Be "
        "cautious commander..! We don't wanna lose our most skilled officer.");
}

void TypingText::ShowDlgBar(std::string messege) {
    Time::setTimeScale(1.0f);
    CharText.assign(messege.begin(), messege.end());
    Complete_Text.clear();
    DlgBar_Text->text.clear();
    DlgBar_Text->setEnabled(true);
    // One line at a time: a typing still running would go on appending into the new line.
    stopRoutine("typeDialog");
    // Started under an explicit name, which is what lets the next call stop it.
    startRoutine(typeDialog(), "typeDialog");
}

Routine TypingText::typeDialog() {
    Time::setTimeScale(1.0f);
    // The pass at i == size adds no character and only waits, so n characters take n + 1 pauses.
    for (std::size_t i = 0; i <= CharText.size(); ++i) {
        if (i < CharText.size()) {
            Complete_Text += CharText[i];
            DlgBar_Text->text = Complete_Text;
        }
        co_await seconds(TimePause);
    }
}

}  // namespace tg::game
