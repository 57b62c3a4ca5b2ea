// The briefing typewriters: TextReading types the mission briefing into its label when created,
// TextReading_Success a success message when textForSuccess is called. Each picks text A or B
// by the level index and switches on the matching sound object.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"

namespace tg::game {

// What both share: the two texts, the label, the sound objects and the appending routines.
class BriefingReader : public Component {
public:
    std::vector<Ref<GameObject>> sounds;  // entry 0 for text A, entry 1 for text B
    Ref<Text> thisText;

    Routine ReadIt();   // text A, 0.042 s a character
    Routine ReadIt1();  // text B, 0.075 s a character

protected:
    BriefingReader(std::string a, std::string b) : text{std::move(a)}, text1{std::move(b)} {}
    // Chooses by GlobalScripts.CurrLevelIndex, starts the routine, then switches the sound on.
    void readForLevel();
    std::vector<std::string> text;
    std::vector<std::string> text1;

private:
    Routine append(std::string line, double perCharacter);
    void soundOn(std::size_t index);
};

class TextReading : public BriefingReader {
    TG_COMPONENT(TextReading)
public:
    TextReading();
    void onCreate() override { readForLevel(); }
};

class TextReading_Success : public BriefingReader {
    TG_COMPONENT(TextReading_Success)
public:
    TextReading_Success();
    void textForSuccess() { readForLevel(); }
};

}  // namespace tg::game
