/*
 * Plays the intro as one timed routine, started by name once the component starts; slideHome gives
 * each object its own tween, so the routine never waits for a move to end.
 */
#include "game/menus/MainMenuAnimationHolder.h"

#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UiTweens.h"

namespace tg::game {

void MainMenuAnimationHolder::describe(Schema<MainMenuAnimationHolder>& s) {
    s.field("objects_Right", &MainMenuAnimationHolder::objects_Right);
    s.field("objects_Left", &MainMenuAnimationHolder::objects_Left);
    s.field("headerObjects", &MainMenuAnimationHolder::headerObjects);
    s.routine("Animate_Objects", &MainMenuAnimationHolder::Animate_Objects);
    s.validate(&MainMenuAnimationHolder::validate);
}

void MainMenuAnimationHolder::validate(std::vector<std::string>& faults) const {
    // Only a shorter left list is a fault; left objects beyond the right list's length are simply
    // never moved.
    if (objects_Left.size() < objects_Right.size())
        faults.push_back("objects_Left has " + std::to_string(objects_Left.size()) + " entries, fewer than the " +
                         std::to_string(objects_Right.size()) + " of objects_Right it is paired with");
}

void MainMenuAnimationHolder::onStart() { startRoutine("Animate_Objects"); }

namespace {
// The moves ignore the time scale; only the waits between them follow it.
void slideHome(UiRect& rect, float duration, Ease ease) {
    moveAnchored(*TweenSystem::current(), rect, Vec2(0.0f), duration).ease(ease).realTime();
}
}  // namespace

// At normal time scale the headers start at about 0.3 s and pair i at about 0.8 + 0.1 * (i + 1) s:
// pair 0 at 0.9, pair 2 at 1.1. Each side move lasts 0.1 s, so one pair arrives as the next sets
// off.
Routine MainMenuAnimationHolder::Animate_Objects() {
    co_await seconds(0.3);
    for (const Ref<UiRect>& header : headerObjects) slideHome(*header, 0.45f, Ease::EaseOutElastic);
    co_await seconds(0.5);
    for (std::size_t i = 0; i < objects_Right.size(); ++i) {
        co_await seconds(0.1);
        slideHome(*objects_Right[i], 0.1f, Ease::Linear);
        if (i < objects_Left.size()) {
            slideHome(*objects_Left[i], 0.1f, Ease::Linear);
        } else {
            Log::error("MainMenuAnimationHolder: objects_Left has no entry " + std::to_string(i) +
                       " to pair with objects_Right");
        }
    }
}

}  // namespace tg::game
