#include "game/screens/Typing.h"

namespace tg::game {

void Typing::describe(Schema<Typing>& s) {
    s.field("message", &Typing::message);
    s.field("startdelay", &Typing::startdelay);
    s.field("typingDelay", &Typing::typingDelay);
    s.operation("clear", &Typing::clear);
    s.routine("TypeIn", &Typing::TypeIn);
    s.routine("clearText", &Typing::clearText);
}

void Typing::onCreate() { textComp = getComponent<Text>(); }

void Typing::Typer(const std::string& msg, float startTime) {
    message = msg;
    startdelay = startTime;
    startRoutine("TypeIn");
}

void Typing::clear() { startRoutine("clearText"); }

Routine Typing::TypeIn() {
    co_await seconds(startdelay);
    // Copy: a second Typer may change `message` while this one is still typing.
    const std::string line = message;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        textComp->text = line.substr(0, i);
        co_await seconds(typingDelay);
    }
}

Routine Typing::clearText() {
    stopRoutine("TypeIn");
    co_await seconds(0);
    if (Text* t = getComponent<Text>()) t->text.clear();
    stopRoutine("clearText");
}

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
    startRoutine(typeDialog(), "typeDialog");
}

Routine TypingText::typeDialog() {
    Time::setTimeScale(1.0f);
    for (std::size_t i = 0; i <= CharText.size(); ++i) {
        if (i < CharText.size()) {
            Complete_Text += CharText[i];
            DlgBar_Text->text = Complete_Text;
        }
        co_await seconds(TimePause);
    }
}

}  // namespace tg::game
