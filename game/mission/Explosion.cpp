/*
 * Applies its whole push once, in onStart, and then only dims the light until the engine destroys
 * the object.
 */
#include "game/mission/Explosion.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderComponents.h"

namespace tg::game {

void Explosion::describe(Schema<Explosion>& s) {
    s.field("radius", &Explosion::radius);
    s.field("impulse", &Explosion::impulse);
    s.field("flash", &Explosion::flash);
    s.field("life", &Explosion::life);
}

void Explosion::onStart() {
    const Vec3 centre = transform().position();
    std::array<Collider*, 64> hits{};
    const int n = Physics::world() ? Physics::overlapSphere(centre, radius, hits) : 0;
    std::vector<Rigidbody*> done;
    for (int i = 0; i < n; ++i) {
        Rigidbody* body = hits[static_cast<std::size_t>(i)]->attachedRigidbody();
        // A body with several colliders can turn up more than once; done makes sure it is pushed
        // once.
        if (!body || body->isKinematic || std::find(done.begin(), done.end(), body) != done.end()) continue;
        done.push_back(body);
        Vec3 away = body->transform().position() - centre;
        const float d = glm::length(away);
        // A body right at the centre has no direction to normalise, so it goes straight up.
        away = d > 1e-4f ? away / d : Vec3(0, 1, 0);
        away.y = std::max(away.y, 0.3f);  // a blast lifts what it throws
        // With radius 8 and impulse 12, a body 2 away gets 12 * (1 - 2/8) = 9. A collider can
        // reach into the sphere while its body's position lies outside; max keeps that push at 0
        // instead of pulling.
        body->addImpulse(glm::normalize(away) * impulse * std::max(0.0f, 1.0f - d / radius));
    }
    pushed_ = static_cast<int>(done.size());
    if (Light* l = getComponent<Light>()) l->intensity = flash;
    engine().destroy(gameObject(), life);
}

void Explosion::onUpdate() {
    age_ += Time::deltaTime();
    if (Light* l = getComponent<Light>()) l->intensity = flash * std::max(0.0f, 1.0f - age_ / std::max(life, 1e-3f));
}

}  // namespace tg::game
