/*
 * Two tweens chain into an endless loop: when one leg completes it starts the other through a
 * member pointer, until onDisable cancels them.
 */
#include "game/screens/BubbleFast.h"

namespace tg::game {

void BubbleFast::describe(Schema<BubbleFast>&) {}

void BubbleFast::onEnable() { shrink(); }

void BubbleFast::shrink() { pulse(0.98f, id1, &BubbleFast::grow); }
// 1.0204082 is 1 / 0.98, so a full cycle ends where it began: 1 to 0.98 to 1.
void BubbleFast::grow() { pulse(1.0204082f, id2, &BubbleFast::shrink); }

void BubbleFast::pulse(float factor, TweenId& id, void (BubbleFast::*next)()) {
    TweenSystem* tweens = TweenSystem::current();
    if (!tweens) return;
    id = tweens->scale(gameObject(), transform().localScale() * factor, 0.2f)
             .ease(Ease::EaseInOutSine)
             .realTime()
             .owner(*this)
             .onComplete([this, next] { (this->*next)(); });
}

void BubbleFast::onDisable() {
    if (TweenSystem* tweens = TweenSystem::current()) {
        // Either leg may be the one running, so both ids are cancelled.
        tweens->cancel(id1);
        tweens->cancel(id2);
    }
}

}  // namespace tg::game
