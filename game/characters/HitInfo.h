// HitInfo: the record a gun sends with the message "OnHit" to the object it hits: where the hit
// landed, the surface's normal there, the damage it does and who fired it.
#pragma once

#include "engine/core/GameObject.h"

namespace tg::game {

struct HitInfo {
    Vec3 Position{0.0f};
    Vec3 Normal{0.0f, 1.0f, 0.0f};
    float Damage = 0.0f;
    Ref<GameObject> Attacker;
};

}  // namespace tg::game
