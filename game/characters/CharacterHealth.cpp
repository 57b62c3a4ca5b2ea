#include "game/characters/CharacterHealth.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"

namespace tg::game {

void CharacterHealth::describe(Schema<CharacterHealth>& s) {
    s.field("Health", &CharacterHealth::Health);
    s.field("MaxHealth", &CharacterHealth::MaxHealth);
    s.field("Regeneration", &CharacterHealth::Regeneration);
    s.field("HealthImage", &CharacterHealth::HealthImage);
    s.field("bar", &CharacterHealth::bar);
    s.operation("Heal", &CharacterHealth::Heal);
    s.message("OnHit", &CharacterHealth::OnHit);
    s.validate(&CharacterHealth::validate);
}

void CharacterHealth::validate(std::vector<std::string>& faults) const {
    if (!(MaxHealth > 0.0f)) faults.push_back("MaxHealth: a full bar needs a maximum above 0");
}

float CharacterHealth::fraction() const { return MaxHealth > 0.0f ? Health / MaxHealth : 0.0f; }

void CharacterHealth::onLateUpdate() {
    const float f = fraction();
    if (shown_ && std::memcmp(&f, &shownFraction_, sizeof f) == 0 && bar.handle() == shownBar_ &&
        HealthImage.handle() == shownImage_)
        return;
    shown_ = true;
    shownFraction_ = f;
    shownBar_ = bar.handle();
    shownImage_ = HealthImage.handle();
    // Each reference looked up once, and only when there is something new to show.
    if (GameObject* b = bar.get()) b->transform().setLocalScale(Vec3(f, 1.0f, 1.0f));
    // The image shows values outside 0..1 as empty or full.
    if (Image* image = HealthImage.get()) image->fillFraction = f;
}

void CharacterHealth::OnHit(HitInfo hit) {
    // Health has no floor: 30 less a hit of 40 gives -10, and a further hit runs the code below
    // again. CharacterMotor::OnDead ignores the repeat through IsAlive.
    Health -= hit.Damage;
    if (Health > 0.0f) return;
    GameObject& self = gameObject();
    if (self.compareTag("explosive") || self.compareTag("MissionObj")) {
        Log::info("explode");
        GameObject* control = engine().findWithTag("control");
        // The impact handler (RocketColisionChecker) is reached by its operation's name, so this
        // component needs nothing of the mission folder's classes.
        Component* handler = nullptr;
        // The first live component whose type registers the operation wins; later matches are
        // skipped because handler is already set.
        if (control)
            for (auto& c : control->components())
                if (!handler && c->alive() && c->type().operation("show_damgaecar")) handler = c.get();
        if (!handler) {
            Log::error("CharacterHealth: " + self.path() +
                       " is destroyed but the scene has no object tagged \"control\" with an impact handler");
            return;
        }
        handler->call("show_damgaecar", OpArg(self.ref()));
        return;
    }
    engine().sendMessage(self, "OnDead", {}, true);
}

void CharacterHealth::Heal(float addhealth) {
    Health += addhealth;  // no upper cap: a bar past full shows wider than full
    if (HealthImage) HealthImage->fillFraction = std::clamp(fraction(), 0.0f, 1.0f);
    shown_ = false;
}

}  // namespace tg::game
