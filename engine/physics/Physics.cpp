// The query facade over the running engine's world.
#include "engine/physics/Physics.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace tg {

// Passes game code's physics calls on to the current engine's world. The world is looked up again
// on each call, so calls follow whichever engine is current. With no world, queries return false
// or 0 and leave their output as it was, and setters do nothing. The last function stands apart:
// it prints an object's position for the scenario dump.
PhysicsWorld* Physics::world() { return PhysicsWorld::of(Engine::current()); }

bool Physics::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                      std::uint32_t mask, QueryTriggers triggers) {
    PhysicsWorld* w = world();
    return w && w->raycast(origin, direction, maxDistance, hit, mask, triggers);
}

int Physics::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, std::span<RaycastHit> buffer,
                        std::uint32_t mask, QueryTriggers triggers) {
    PhysicsWorld* w = world();
    return w ? w->raycastAll(origin, direction, maxDistance, buffer, mask, triggers) : 0;
}

bool Physics::sphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                         RaycastHit& hit, std::uint32_t mask, QueryTriggers triggers) {
    PhysicsWorld* w = world();
    return w && w->sphereCast(origin, radius, direction, maxDistance, hit, mask, triggers);
}

int Physics::overlapSphere(const Vec3& center, float radius, std::span<Collider*> out, std::uint32_t mask,
                           QueryTriggers triggers) {
    PhysicsWorld* w = world();
    return w ? w->overlapSphere(center, radius, out, mask, triggers) : 0;
}

int Physics::overlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation, std::span<Collider*> out,
                        std::uint32_t mask, QueryTriggers triggers) {
    PhysicsWorld* w = world();
    return w ? w->overlapBox(center, halfExtents, rotation, out, mask, triggers) : 0;
}

Vec3 Physics::gravity() {
    PhysicsWorld* w = world();
    // Without a world this is the default-built settings' (0, -9.81, 0), whatever setGravity was
    // given in the meantime.
    return w ? w->gravity() : PhysicsSettings().gravity;
}

void Physics::setGravity(const Vec3& g) {
    if (PhysicsWorld* w = world()) w->setGravity(g);
}

bool Physics::getIgnoreLayerCollision(int a, int b) {
    PhysicsWorld* w = world();
    // The settings store which layers do collide, so the answer is turned round. A layer outside
    // 0-31 counts as colliding there and so reads as not ignored.
    return w && !w->settings().layersCollide(a, b);
}

void Physics::ignoreLayerCollision(int a, int b, bool ignore) {
    if (PhysicsWorld* w = world()) w->setLayersCollide(a, b, !ignore);
}

std::string bodyDumpText(const GameObject& object) {
    bool moved = false;
    // Components that are no longer alive do not count, so an object whose body was destroyed
    // gives an empty text.
    for (auto& c : object.components())
        if (c->alive() && (dynamic_cast<Rigidbody*>(c.get()) || dynamic_cast<CharacterController*>(c.get())))
            moved = true;
    if (!moved) return {};
    Vec3 p = object.transform().position();
    // 0.0005 is half of the last printed decimal, so only values that would round to zero change:
    // -0.0003 becomes 0, while -0.0006 still prints as -0.001.
    for (int i = 0; i < 3; ++i)
        if (std::fabs(p[i]) < 0.0005f) p[i] = 0.0f;  // no "-0.000"
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.3f %.3f %.3f", static_cast<double>(p.x), static_cast<double>(p.y),
                  static_cast<double>(p.z));
    return buf;
}

}  // namespace tg
