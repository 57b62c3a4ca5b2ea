// PhysicsWorld: the Bullet world of a running engine. It keeps one Bullet object for each body,
// static collider, trigger and character, built from the components and rebuilt when they
// change; it steps at the fixed rate, writes dynamic bodies back to their transforms, moves
// kinematic bodies and static colliders after theirs, and after each step delivers trigger and
// collision enter/stay/exit to every component of both objects. Queries and character moves go
// through it. Bullet stays inside PhysicsWorld.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Color.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsTypes.h"

namespace tg {

class CharacterController;
class Collider;
class Component;
class Engine;
class GameObject;
class Rigidbody;

class PhysicsWorld {
public:
    explicit PhysicsWorld(PhysicsSettings settings = {});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world of that engine, or nullptr when it runs without physics.
    static PhysicsWorld* of(const Engine* engine);

    const PhysicsSettings& settings() const;
    Vec3 gravity() const;
    void setGravity(const Vec3& g);
    void setLayersCollide(int a, int b, bool on);

    // ---- the engine's turns ----
    // One fixed step of `dt` seconds (simulate, then collectContacts); what it changed in who
    // touches whom is kept for deliverContacts(), which the engine runs right after it.
    void step(double dt);
    void simulate(double dt);
    void collectContacts();
    void deliverContacts();
    // Places each moving dynamic body `alpha` (0..1) of the way from its pose at the step before
    // the last to its last one, for drawing; the next step carries on from the last real pose.
    void interpolate(float alpha);
    // Drops every Bullet object; the components stay and come back when enabled again.
    void clear();
    // Puts the active colliders, bodies and characters of the engine's objects in the world.
    void adoptAll(Engine& engine);

    // ---- what the components tell it ----
    void attach(Component& c);  // a collider, body or character was enabled
    void detach(Component& c);  // ... was disabled or destroyed: at once, and its partners get an exit
    void refresh(GameObject& object);  // the object's physics components changed in code

    // ---- queries (see Physics.h for what they mean) ----
    bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                 std::uint32_t mask, QueryTriggers triggers);
    int raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, std::span<RaycastHit> out,
                   std::uint32_t mask, QueryTriggers triggers);
    bool sphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance, RaycastHit& hit,
                    std::uint32_t mask, QueryTriggers triggers);
    int overlapSphere(const Vec3& center, float radius, std::span<Collider*> out, std::uint32_t mask,
                      QueryTriggers triggers);
    int overlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation, std::span<Collider*> out,
                   std::uint32_t mask, QueryTriggers triggers);

    // ---- characters ----
    CollisionFlags moveCharacter(CharacterController& c, const Vec3& displacement);

    // ---- inspection ----
    struct DebugLine {
        Vec3 from, to;
        Color color;
    };
    // Every collider's outline and the contact points of the last step.
    void debugLines(std::vector<DebugLine>& out) const;
    std::size_t objectCount() const;   // Bullet objects in the world
    std::size_t contactPairCount() const;  // collider pairs touching after the last step

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tg
