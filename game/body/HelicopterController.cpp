/*
 * Retargets an existing tween in place and logs an error, changing nothing, when the object has
 * none.
 */
#include "game/body/HelicopterController.h"

#include "engine/core/Log.h"
#include "engine/tween/TweenComponents.h"

namespace tg::game {

void HelicopterController::describe(Schema<HelicopterController>& s) {
    s.field("From", &HelicopterController::From);
    s.field("To", &HelicopterController::To);
    s.operation("set", &HelicopterController::set);
}

void HelicopterController::set() {
    TweenPosition* tween = getComponent<TweenPosition>();
    if (!tween) {
        Log::error("HelicopterController: " + gameObject().path() + " has no TweenPosition to steer");
        return;
    }
    // The old end must be copied before it is overwritten: a tween from 0 to 5 with To at 9
    // becomes 5 to 9.
    tween->from = tween->to;
    tween->to = To;
    tween->duration = 10.0f;
}

}  // namespace tg::game
