// TimeController: the mission countdown. It shows the time left on the heads-up display, warns
// with ten seconds to go, and when time is up fails the level (the typed "Time's Up You Are Late",
// then the failed panel three seconds later) or, on the survival level 7, wins it.
#pragma once

#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"

namespace tg::game {

class TimeController : public Component {
    TG_COMPONENT(TimeController)
public:
    static Ref<TimeController> Instance;
    static bool isTimeOver;
    static bool isGamePaused;
    static bool isAttackMode;

    // The level whose time running out is a win.
    static constexpr int SurvivalLevel = 7;

    Ref<Text> timecounterText;  // carries the warning's scale pulse (a disabled TweenScale)
    Ref<Text> TimeUptext;       // carries a Typing; its parent is the time's-up panel
    std::vector<int> timeToCompleteLevels;
    int Minutes = 0;
    int Seconds = 0;

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    Routine Delay(float t);

    float timeLeft() const { return timeToCompleteLevel; }
    // The time ran out on a level where that loses it: its failed panel is on its way.
    bool lostToTheClock() const { return lostToTheClock_; }

private:
    float timeToCompleteLevel = 0.0f;
    bool checkIt = false;
    int remainder = 0;
    bool lostToTheClock_ = false;
};

}  // namespace tg::game
