// CharacterHealth: the health of a character or of a destructible mission object. Hits ("OnHit")
// take their damage off; at zero a character is told "OnDead" (its motor handles it once), while a
// mission object or an explosive goes to the rocket impact handler. Health shows as the fill of an
// image and as the width of a bar object; power-ups heal it.
#pragma once

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "game/characters/HitInfo.h"

namespace tg::game {

class CharacterHealth : public Component {
    TG_COMPONENT(CharacterHealth)
public:
    float Health = 100.0f;
    float MaxHealth = 100.0f;
    float Regeneration = 0.0f;  // carried for the scene; nothing reads it
    Ref<Image> HealthImage;
    Ref<GameObject> bar;

    void onLateUpdate() override;
    void OnHit(HitInfo hit);
    void Heal(float addhealth);

    // Health over its maximum, as the bars show it (unclamped; 0 when the maximum is not above 0).
    float fraction() const;

private:
    void validate(std::vector<std::string>& faults) const;
    // What the bar and the image were last set to show, and which they were: a hundred bars
    // stand still in a big fight, and only this component writes them (Heal writes the image
    // too, and has it written again).
    bool shown_ = false;
    float shownFraction_ = 0.0f;
    Handle shownBar_{}, shownImage_{};
};

}  // namespace tg::game
