// Typing: the reusable typewriter of the mission screens. Typer(msg, startTime) types a line into the
// label on its own object, clear() stops it and empties the label (tutorial lines, time's-up message).
#pragma once

#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"
#include "game/state/Typewriter.h"

namespace tg::game {

class Typing : public Component, public Typewriter {
    TG_COMPONENT(Typing)
public:
    std::string message = "Hello World";
    Ref<Text> textComp;  // the label on this component's own object, taken when created
    float startdelay = 2.0f;
    float typingDelay = 0.01f;

    void onCreate() override;
    // Types `msg` after `startTime` seconds of game time; a typing already running goes on too.
    void Typer(const std::string& msg, float startTime) override;
    // Stops the typing at once and empties the label one frame later.
    void clear() override;
    Routine TypeIn();
    Routine clearText();
};

}  // namespace tg::game
