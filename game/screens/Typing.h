// The typewriters of the mission screens.
//   Typing        the reusable one: Typer(msg, startTime) types a line into the label on its own
//                 object, clear() stops it and empties the label (tutorial lines, time's-up message)
//   TypingText    a dialog-bar typewriter that types the first briefing before its first frame
#pragma once

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"

namespace tg::game {

class Typing : public Component {
    TG_COMPONENT(Typing)
public:
    std::string message = "Hello World";
    Ref<Text> textComp;  // the label on this component's own object, taken when created
    float startdelay = 2.0f;
    float typingDelay = 0.01f;

    void onCreate() override;
    // Types `msg` after `startTime` seconds of game time; a typing already running goes on too.
    void Typer(const std::string& msg, float startTime);
    // Stops the typing at once and empties the label one frame later.
    void clear();
    Routine TypeIn();
    Routine clearText();
};

class TypingText : public Component {
    TG_COMPONENT(TypingText)
public:
    float TimePause = 0.0001f;
    Ref<Text> DlgBar_Text;

    void onStart() override;
    void ShowDlgBar(std::string messege);

private:
    Routine typeDialog();
    std::string Complete_Text;
    std::vector<char> CharText;
};

}  // namespace tg::game
