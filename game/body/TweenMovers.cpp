/*
 * Turns one shared group of settings into a looping tween; the movers differ here just in what
 * rotates() answers. The axis name is resolved once, at start, and validateAxis reports the same
 * names that onStart refuses.
 */
#include "game/body/TweenMovers.h"

#include "engine/core/Log.h"

namespace tg::game {

void HorizontalMovement::describe(Schema<HorizontalMovement>& s) { describeMover(s); }
void VerticalMovement::describe(Schema<VerticalMovement>& s) { describeMover(s); }
void VerticalRotation::describe(Schema<VerticalRotation>& s) { describeMover(s); }
void HorizontalRotation::describe(Schema<HorizontalRotation>& s) { describeMover(s); }

// The match is exact, so a capital "X" gives none.
std::optional<int> TweenMover::axisIndex() const {
    if (axis == "x") return 0;
    if (axis == "y") return 1;
    if (axis == "z") return 2;
    return std::nullopt;
}

void TweenMover::validateAxis(std::vector<std::string>& faults) const {
    if (!axisIndex()) faults.push_back("axis is \"" + axis + "\"; it must be x, y or z");
}

void TweenMover::onStart() {
    const std::optional<int> a = axisIndex();
    if (!a) {
        Log::error(std::string(typeName()) + ": " + gameObject().path() + " has axis \"" + axis +
                   "\", not x, y or z; it stays where it is");
        return;
    }
    TweenSystem& tweens = *TweenSystem::current();
    Transform& t = transform();
    Tween made = [&] {
        if (rotates()) {
            // Starting from the current angles leaves the other two as they are. The value
            // replaces the chosen angle and is not added: 30 with value 90 ends at 90, not 120.
            Vec3 angles = t.localEulerAngles();
            angles[*a] = value;
            return tweens.rotateLocal(gameObject(), angles, time);
        }
        Vec3 position = t.localPosition();
        position[*a] = value;
        return tweens.moveLocal(gameObject(), position, time);
    }();
    made.delay(delay).ease(easeType).loop(Loop::PingPong);
    tween_ = made;
}

}  // namespace tg::game
