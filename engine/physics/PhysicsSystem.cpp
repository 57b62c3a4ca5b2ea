// How the engine runs the physics world: the one place that knows the engine's system hooks.
#include "engine/physics/PhysicsSystem.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace tg {

PhysicsWorld* PhysicsWorld::of(const Engine* engine) {
    PhysicsSystem* s = engine ? engine->get<PhysicsSystem>() : nullptr;
    return s ? &s->world() : nullptr;
}

PhysicsSystem::PhysicsSystem(Engine& engine, PhysicsSettings settings) : engine_(engine), world_(std::move(settings)) {
    if (auto key = keyFromName(world_.settings().debugViewKey))
        debugKey_ = static_cast<int>(*key);
    else
        Log::warn("physics: no key \"" + world_.settings().debugViewKey + "\" for the debug view");
    world_.adoptAll(engine_);
}

void PhysicsSystem::fixedStep(double dt) { world_.step(dt); }

void PhysicsSystem::run(Phase phase) {
    switch (phase) {
        case Phase::Contacts: world_.deliverContacts(); break;
        // After the input step, whatever order the systems were added in.
        case Phase::Update:
            if (debugKey_ >= 0 && Input::getKeyDown(static_cast<KeyCode>(debugKey_))) debugView_ = !debugView_;
            break;
        case Phase::Draw:
            if (interpolation_) world_.interpolate(Time::fixedInterpolation());
            break;
        default: break;
    }
}

}  // namespace tg
