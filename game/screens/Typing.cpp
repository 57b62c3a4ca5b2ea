/*
 * Rewrites a label with ever longer prefixes of a message after a start delay, and can stop that
 * and blank the label. Both jobs are routines started and stopped by their registered names.
 */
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
    // Starts at length 0, so old text disappears first: "Hi" is shown as "", "H", "Hi".
    for (std::size_t i = 0; i <= line.size(); ++i) {
        textComp->text = line.substr(0, i);
        co_await seconds(typingDelay);
    }
}

// Typing stops before the wait, so it cannot write a further prefix after the label is emptied.
Routine Typing::clearText() {
    stopRoutine("TypeIn");
    co_await seconds(0);
    if (Text* t = getComponent<Text>()) t->text.clear();
    stopRoutine("clearText");
}

}  // namespace tg::game
