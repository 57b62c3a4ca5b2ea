// Colliders: their fields, and how they join and leave the world.
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/MeshSource.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace tg {

// Joins colliders to the physics world as they are enabled and disabled, describes their fields,
// and builds the triangles of mesh colliders. A collider belongs to the nearest enabled rigidbody
// on its own object or an ancestor; a disabled one is passed over and the search goes on upwards.
// Mesh data is checked twice: once to report faults in the fields, and again while building, where
// bad triangles are dropped.
Rigidbody* Collider::attachedRigidbody() const {
    for (const GameObject* o = &gameObject(); o; o = o->parent())
        if (auto* rb = o->getComponent<Rigidbody>(); rb && rb->enabled()) return rb;
    return nullptr;
}

void Collider::onEnable() {
    if (PhysicsWorld* w = PhysicsWorld::of(gameObject().engine())) w->attach(*this);
}

void Collider::onDisable() {
    if (PhysicsWorld* w = PhysicsWorld::of(gameObject().engine())) w->detach(*this);
}

void Collider::onDestroy() { onDisable(); }

void Collider::refresh() {
    // Does nothing until the collider has joined a world.
    if (PhysicsWorld* w = PhysicsWorld::of(gameObject().engine()); w && inWorld_) w->refresh(gameObject());
}

void BoxCollider::describe(Schema<BoxCollider>& s) {
    describeCommon(s);
    s.field("size", &BoxCollider::size);
}

void SphereCollider::describe(Schema<SphereCollider>& s) {
    describeCommon(s);
    s.field("radius", &SphereCollider::radius);
}

void CapsuleCollider::describe(Schema<CapsuleCollider>& s) {
    describeCommon(s);
    s.field("radius", &CapsuleCollider::radius);
    s.field("height", &CapsuleCollider::height);
}

void MeshCollider::describe(Schema<MeshCollider>& s) {
    describeCommon(s);
    s.field("mesh", &MeshCollider::mesh);
    s.field("vertices", &MeshCollider::vertices);
    s.field("triangles", &MeshCollider::triangles);
    s.validate(&MeshCollider::checkData);
}

// Adds to the faults and changes nothing, so triangleMesh() cannot count on the data being right.
void MeshCollider::checkData(std::vector<std::string>& faults) const {
    if (!mesh.empty() && !vertices.empty())
        faults.push_back("MeshCollider: give either \"mesh\" or \"vertices\" and \"triangles\", not both");
    if (mesh.empty() && vertices.empty()) faults.push_back("MeshCollider: no \"mesh\" and no \"vertices\"");
    if (triangles.size() % 3 != 0)
        faults.push_back("MeshCollider.triangles: " + std::to_string(triangles.size()) +
                         " indices is not a whole number of triangles");
    // Stops at the first bad index, so one wrong vertex list does not flood the report.
    for (std::size_t i = 0; i < triangles.size(); ++i)
        if (triangles[i] < 0 || static_cast<std::size_t>(triangles[i]) >= vertices.size()) {
            faults.push_back("MeshCollider.triangles[" + std::to_string(i) + "]: vertex " +
                             std::to_string(triangles[i]) + " is out of range (there are " +
                             std::to_string(vertices.size()) + ")");
            break;
        }
}

// Returns null, after logging why, when the named mesh is not found or no usable triangle is left;
// callers must allow for that.
std::shared_ptr<const TriangleMesh> MeshCollider::triangleMesh() const {
    const std::string where = "physics: the MeshCollider on " + gameObject().path();
    if (!mesh.empty()) {
        std::string error;
        auto m = findMesh(mesh, error);
        if (!m) Log::error(where + ": " + error);
        return m;
    }
    // Triangles from the scene: those that name a vertex that is not there are left out.
    auto m = std::make_shared<TriangleMesh>();
    m->vertices = vertices;
    std::size_t dropped = 0;
    // The i + 2 bound leaves out a trailing one or two indices: 7 indices give two triangles, and
    // the seventh is not read.
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        bool ok = true;
        for (std::size_t k = 0; k < 3; ++k)
            ok = ok && triangles[i + k] >= 0 && static_cast<std::size_t>(triangles[i + k]) < vertices.size();
        if (!ok) {
            ++dropped;
            continue;
        }
        // The cast to unsigned is sound only after the check above, since a negative index would
        // turn into a huge one.
        for (std::size_t k = 0; k < 3; ++k) m->indices.push_back(static_cast<std::uint32_t>(triangles[i + k]));
    }
    if (dropped) Log::error(where + ": " + std::to_string(dropped) + " triangles name vertices it lacks; left out");
    if (m->indices.empty()) {
        Log::error(where + " has no triangles");
        return nullptr;
    }
    return m;
}

}  // namespace tg
