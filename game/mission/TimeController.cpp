/*
 * Picks the level's time limit at start, then counts it down each frame and settles the outcome
 * once. `isTimeOver` is the latch: whichever ending comes first sets it, and the others then stay
 * shut. The endings are tried in order: the survival win, a level already decided, then the loss,
 * whose panel follows from a delayed routine.
 */
#include "game/mission/TimeController.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"
#include "game/mission/ObjectiveHandler.h"
#include "game/state/MissionPanels.h"
#include "game/state/Typewriter.h"

namespace tg::game {

Ref<TimeController> TimeController::Instance;
bool TimeController::isTimeOver = false;
bool TimeController::isGamePaused = false;
bool TimeController::isAttackMode = false;

void TimeController::describe(Schema<TimeController>& s) {
    s.field("timecounterText", &TimeController::timecounterText);
    s.field("TimeUptext", &TimeController::TimeUptext);
    s.field("timeToCompleteLevels", &TimeController::timeToCompleteLevels);
}

void TimeController::onCreate() { Instance = this; }

void TimeController::onStart() {
    // The objective controller reads the level when it is created, before any start runs.
    remainder = ObjectiveHandler::instance->currentLevel;
    // With limits of 120 and 90, level 1 gets 90 s; level 5 has no entry and also gets 90, the
    // last one, with an error logged.
    if (remainder >= 0 && remainder < static_cast<int>(timeToCompleteLevels.size())) {
        timeToCompleteLevel = static_cast<float>(timeToCompleteLevels[static_cast<std::size_t>(remainder)]);
    } else if (!timeToCompleteLevels.empty()) {
        timeToCompleteLevel = static_cast<float>(timeToCompleteLevels.back());
        Log::error("TimeController: no time limit for level " + std::to_string(remainder) +
                   "; using the last level's " + std::to_string(timeToCompleteLevels.back()) + " s");
    } else {
        Log::error("TimeController: no time limits at all; the level has 0 s");
    }
    Log::info("timeToCompleteLevel :" + std::to_string(static_cast<int>(timeToCompleteLevel)));
    // These flags are static and outlive the component, so each start must clear what an earlier
    // level left.
    isTimeOver = false;
    isGamePaused = false;
}

void TimeController::onUpdate() {
    // A reference, so the subtraction below changes the member that timeLeft returns.
    float& x = timeToCompleteLevel;
    // Taken before this frame's time is subtracted: 125.7 s gives 2 and 5.
    Minutes = std::abs(static_cast<int>(x / 60.0f));
    Seconds = static_cast<int>(x) % 60;
    // Pausing stops only the subtraction. Once below zero the clock rests there.
    if (x >= 0 && !isGamePaused) x -= Time::deltaTime();
    // Setting the latch here keeps the loss branch below from running on the survival level.
    if (x <= 0 && !isTimeOver && remainder == SurvivalLevel) {
        MissionPanels::get().Complete_On_Delay();
        isTimeOver = true;
    }
    if (x < 0 && !isTimeOver && MissionPanels::get().result() != MissionPanels::Result::None) {
        // The level was already won (or lost) before the clock ran out: no time's-up message.
        isTimeOver = true;
    }
    if (x < 0 && !isTimeOver) {
        if (GameObject* panel = TimeUptext->gameObject().parent()) panel->setActive(true);
        if (auto* typing = TimeUptext->getComponent<Typewriter>())
            typing->Typer("Time's Up You Are Late", 0.1f);
        else
            Log::error("TimeController: the time's-up label has no Typing");
        // The routine runs on its own, so the latch must be set now or the next frame would start
        // another.
        startRoutine(Delay(3), "Delay");
        isTimeOver = true;
        lostToTheClock_ = true;
    }
    timecounterText->text = "0" + std::to_string(Minutes) + ":" + std::to_string(Seconds);
    // The colour is not set back afterwards, so it lasts through the final seconds.
    if (Minutes <= 0 && Seconds == 10) {
        timecounterText->color = remainder == SurvivalLevel ? Color{0, 1, 0, 1} : Color{1, 0, 0, 1};
        if (Component* pulse = timecounterText->gameObject().getComponent("TweenScale")) pulse->setEnabled(true);
    }
}

Routine TimeController::Delay(float t) {
    co_await seconds(t);
    MissionPanels::get().FailedFunction();
}

}  // namespace tg::game
