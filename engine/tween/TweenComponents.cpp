/*
 * Plays one tween on the component's own object for each enable. Enabling puts the object at
 * `from`, takes a tween towards `to` from the subclass and keeps its id, which disabling cancels
 * and playing() asks about. With no current TweenSystem the object goes straight to `to`.
 */
#include "engine/tween/TweenComponents.h"

namespace tg {

template <class T>
void TweenerBase::describeTweener(Schema<T>& s) {
    s.field("from", static_cast<Vec3 T::*>(&TweenerBase::from));
    s.field("to", static_cast<Vec3 T::*>(&TweenerBase::to));
    s.field("duration", static_cast<float T::*>(&TweenerBase::duration));
    s.field("delay", static_cast<float T::*>(&TweenerBase::delay));
    s.field("style", static_cast<TweenStyle T::*>(&TweenerBase::style));
    s.field("ease", static_cast<Ease T::*>(&TweenerBase::ease));
    s.field("ignoreTimeScale", static_cast<bool T::*>(&TweenerBase::ignoreTimeScale));
}

void TweenScale::describe(Schema<TweenScale>& s) { describeTweener(s); }
void TweenPosition::describe(Schema<TweenPosition>& s) { describeTweener(s); }

void TweenerBase::onEnable() {
    TweenSystem* tweens = TweenSystem::current();
    // make() hands over only the end value and the duration, so the start has to be on the
    // transform before it is called.
    place(from);
    if (!tweens) {
        place(to);
        return;
    }
    Tween t = make(*tweens);
    t.ease(ease).delay(delay).realTime(ignoreTimeScale).owner(*this);
    if (style == TweenStyle::PingPong) t.loop(Loop::PingPong);
    if (style == TweenStyle::Loop) t.loop(Loop::Restart);
    id_ = t;
}

void TweenerBase::onDisable() {
    if (TweenSystem* tweens = TweenSystem::current()) tweens->cancel(id_);
}

bool TweenerBase::playing() const {
    TweenSystem* tweens = TweenSystem::current();
    return tweens && tweens->isRunning(id_);
}

void registerTweenComponents() {
    ComponentRegistry::instance().add<TweenScale>();
    ComponentRegistry::instance().add<TweenPosition>();
}

}  // namespace tg
