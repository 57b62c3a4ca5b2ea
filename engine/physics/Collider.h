// Colliders: the shapes physics sees on an object. Each has a centre in the object's own space,
// a trigger flag (a trigger reports what passes through it and stops nothing) and the object's
// `layer` as its physics layer. On an object with a Rigidbody (or under one) the solid colliders
// are the body's shape; elsewhere they are static and follow their transform if code moves them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsTypes.h"

namespace tg {

class PhysicsWorld;
struct TriangleMesh;

class Collider : public Component {
public:
    Vec3 center{0.0f};
    bool isTrigger = false;

    // The body this collider moves with: the nearest Rigidbody on its object or an ancestor.
    Rigidbody* attachedRigidbody() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // Tells physics that a field was changed in code (size, radius, trigger flag...).
    void refresh();

    // Whether physics has it in the world now (enabled, on an active object, with a world).
    bool inWorld() const { return inWorld_; }

protected:
    template <class T>
    static void describeCommon(Schema<T>& s) {
        s.field("center", static_cast<Vec3 T::*>(&T::center));
        s.field("isTrigger", static_cast<bool T::*>(&T::isTrigger));
    }

private:
    friend class PhysicsWorld;
    bool inWorld_ = false;
};

class BoxCollider : public Collider {
    TG_COMPONENT(BoxCollider)
public:
    Vec3 size{1.0f};
};

class SphereCollider : public Collider {
    TG_COMPONENT(SphereCollider)
public:
    float radius = 0.5f;
};

// Upright along the object's Y axis; `height` is end to end, caps included.
class CapsuleCollider : public Collider {
    TG_COMPONENT(CapsuleCollider)
public:
    float radius = 0.5f;
    float height = 2.0f;
};

// A static triangle mesh: a named mesh (a built-in shape, or a model once models are loaded) or
// triangles given in the scene: `vertices` and `triangles`, three vertex indices a triangle. It
// is always static; on a moving body it is left out, with a warning.
class MeshCollider : public Collider {
    TG_COMPONENT(MeshCollider)
public:
    std::string mesh;
    std::vector<Vec3> vertices;
    std::vector<int> triangles;

    // The triangles physics builds from, or nullptr (having said why in the log).
    std::shared_ptr<const TriangleMesh> triangleMesh() const;

private:
    void checkData(std::vector<std::string>& faults) const;
};

}  // namespace tg
