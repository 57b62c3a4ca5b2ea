/*
 * Types one of two fixed messages into a label, one character at a time, with a sound object
 * switched on beside it. The level index decides which message runs, and each derived class
 * supplies its own pair through its constructor. The typing runs as a routine started by name, so
 * the strings in readForLevel must match the names registered in describeReader.
 */
#include "game/screens/TextReading.h"

#include "engine/core/Log.h"
#include "game/state/GlobalScripts.h"

namespace tg::game {

Routine BriefingReader::ReadIt() { return append(text.empty() ? std::string() : text[0], 0.042); }
Routine BriefingReader::ReadIt1() { return append(text1.empty() ? std::string() : text1[0], 0.075); }

// Takes the line by value because the routine outlives the caller's temporary string across its
// waits. The label is not emptied first, so the characters follow whatever it already holds.
Routine BriefingReader::append(std::string line, double perCharacter) {
    for (char ch : line) {
        co_await seconds(perCharacter);
        thisText->text += ch;
    }
}

// The choice repeats every five levels: 0, 2 and 4 take text A, 1 and 3 text B, and 5 to 9 follow
// the same pattern. Any other index types nothing and switches nothing on.
void BriefingReader::readForLevel() {
    const int i = GlobalScripts::CurrLevelIndex;
    if (i == 0 || i == 5 || i == 2 || i == 7 || i == 4 || i == 9) {
        startRoutine("ReadIt");
        soundOn(0);
    } else if (i == 1 || i == 6 || i == 3 || i == 8) {
        startRoutine("ReadIt1");
        soundOn(1);
    }
}

void BriefingReader::soundOn(std::size_t index) {
    if (index >= sounds.size()) {
        Log::error(std::string(typeName()) + ": no sound object " + std::to_string(index) + " on " +
                   gameObject().path() + " (it has " + std::to_string(sounds.size()) + ")");
        return;
    }
    sounds[index]->setActive(true);
}

// The casts turn pointers to base members into pointers to members of T, the class whose schema is
// being filled.
template <class T>
static void describeReader(Schema<T>& s) {
    s.field("sounds", static_cast<std::vector<Ref<GameObject>> T::*>(&BriefingReader::sounds));
    s.field("thisText", static_cast<Ref<Text> T::*>(&BriefingReader::thisText));
    s.routine("ReadIt", static_cast<Routine (T::*)()>(&BriefingReader::ReadIt));
    s.routine("ReadIt1", static_cast<Routine (T::*)()>(&BriefingReader::ReadIt1));
}

TextReading::TextReading()
    : BriefingReader(
          "Welcome commander !.... it's me Quilla in this mission you need to clear up the town from the "
          "Criminals... Be cautious commander..! We don't wanna lose our most skilled officer.",
          "Welcome Major ...! it's me Torven assisting you in this mission you need to clear up the TOWN from the "
          "terrorists. Be cautious Major ..! We don't wanna lose our talented commander.") {}

void TextReading::describe(Schema<TextReading>& s) { describeReader(s); }

TextReading_Success::TextReading_Success()
    : BriefingReader("Much grateful Commander!! .. We are Proud of You , YOU saved our Officer SUccessfully..!",
                     "Thank You Major!! .. For Saving our Commander SUccessfully..!") {}

void TextReading_Success::describe(Schema<TextReading_Success>& s) {
    describeReader(s);
    s.operation("textForSuccess", &TextReading_Success::textForSuccess);
}

}  // namespace tg::game
