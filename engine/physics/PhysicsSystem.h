// PhysicsSystem: the physics world's place in the engine's frame. It steps the world in each
// fixed step and delivers that step's contacts right after it, places bodies between steps for
// drawing when interpolation is on (window runs), and turns the debug view on and off with its
// key. It is the only file that knows how the engine calls its systems; everything else reaches
// the world through PhysicsWorld::of(engine) or the Physics facade.
#pragma once

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"

namespace tg {

class PhysicsSystem : public EngineSystem {
public:
    explicit PhysicsSystem(Engine& engine, PhysicsSettings settings = {});

    PhysicsWorld& world() { return world_; }
    void setInterpolation(bool on) { interpolation_ = on; }
    bool debugView() const { return debugView_; }
    void setDebugView(bool on) { debugView_ = on; }

    PhaseSet phases() const override { return Phase::FixedStep | Phase::Contacts | Phase::Update | Phase::Draw; }
    void fixedStep(double dt) override;
    void run(Phase phase) override;

private:
    Engine& engine_;
    PhysicsWorld world_;
    bool interpolation_ = false;
    bool debugView_ = false;
    int debugKey_ = -1;
};

}  // namespace tg
