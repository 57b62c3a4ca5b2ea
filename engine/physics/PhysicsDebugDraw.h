// PhysicsDebugDraw: the debug view of a window run, the colliders as wireframes (grey static,
// cyan triggers, green bodies, dark green asleep, blue kinematic, yellow characters) and each
// contact's normal in red, drawn with GL lines over the frame from the main camera's place.
// Every call needs the window's GL context current.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"

namespace tg {

class Engine;

class PhysicsDebugDraw {
public:
    PhysicsDebugDraw();
    ~PhysicsDebugDraw();
    PhysicsDebugDraw(const PhysicsDebugDraw&) = delete;
    PhysicsDebugDraw& operator=(const PhysicsDebugDraw&) = delete;

    // Draws the engine's physics world if it has one and its debug view is on.
    void draw(Engine& engine, Vec2 drawableSize);

    // The view and projection it draws with: the renderer's main camera's.
    static glm::mat4 viewProjection(Engine& engine, Vec2 drawableSize);

private:
    bool ready();
    unsigned program_ = 0, vao_ = 0, vbo_ = 0;
    int mvp_ = -1;
    bool failed_ = false;
    std::vector<PhysicsWorld::DebugLine> lines_;
    std::vector<float> vertices_;
};

}  // namespace tg
