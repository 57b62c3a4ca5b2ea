#include "game/mission/CivilainHealthManager.h"

#include "engine/core/Log.h"
#include "game/state/MissionPanels.h"

namespace tg::game {

void CivilainHealthManager::describe(Schema<CivilainHealthManager>& s) {
    s.field("health", &CivilainHealthManager::health);
    s.field("HealthBar", &CivilainHealthManager::HealthBar);
    s.field("dead", &CivilainHealthManager::dead);
    s.operation("struck", &CivilainHealthManager::struck);
}

// Read when the civilian is made rather than at its first frame, so a strike that lands before
// that frame still measures against the health the scene gave it.
void CivilainHealthManager::onCreate() {
    MaxHealth = health;
    Anim = getComponent<Animator>();
    source = getComponent<AudioSource>();
    dead = false;
    healthend = false;
}

void CivilainHealthManager::onTriggerEnter(GameObject& other) {
    if (other.compareTag("Hand")) struck();
}

void CivilainHealthManager::struck() {
    health -= HandDamage;
    // A civilian made with no health at all shows an empty bar rather than a division by zero.
    if (HealthBar) HealthBar->fillFraction = MaxHealth > 0.0f ? health / MaxHealth : 0.0f;
    if (source) source->play();
    if (health <= 0.0f && !dead) {
        if (MissionPanels* ui = MissionPanels::find())
            ui->FailedFunction();
        else
            Log::error("CivilainHealthManager: " + gameObject().path() + " died with no panel manager to fail the mission");
        if (Anim) Anim->setBool("Death", true);
        dead = true;
    }
}

}  // namespace tg::game
