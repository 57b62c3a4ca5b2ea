// The Bullet world: building Bullet objects from components, the fixed step, contacts, queries
// and the character controller's sweeps.
#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/CapsuleCast.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshSource.h"
#include "engine/physics/Rigidbody.h"

namespace tg {
namespace {

// Vec3 and Bullet's vector both list x, y, z, so this pair copies straight across. Everything that
// passes between the components and Bullet goes through these small converters.
btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
Vec3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
// The two quaternion types take their parts in different orders: Bullet's constructor wants x, y,
// z, w, while Quat wants w first, which is why the identity is written Quat(1, 0, 0, 0)
// throughout. Swapping the order would still compile and give wrong rotations.
btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
Quat toQuat(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
btTransform pose(const Vec3& p, const Quat& q) { return btTransform(toBt(q), toBt(p)); }

// Packs a handle into one sortable number, the slot in the high half and the generation in the low
// half: slot 5, generation 2 becomes 5 * 2^32 + 2 = 21474836482. Because the generation is part of
// it, a reused slot does not match touches recorded for its earlier owner.
std::uint64_t key(Handle h) { return (std::uint64_t{h.slot} << 32) | h.generation; }

// The longest ray or sweep a query runs; a town is far smaller, and Bullet's bounds stay sane.
constexpr float LongestQuery = 10000.0f;
// A solid contact counts while the two are this close; Bullet keeps points a little longer.
constexpr float TouchDistance = 0.005f;
// Touch keeps its points in a fixed array of this size. Further points of the same pair are
// dropped, both while reading a manifold and while merging two of them.
constexpr int MaxPairPoints = 4;

// Shape sizes are taken from the scale's magnitude, so a mirrored object with scale (-2, 1, 1) is
// built with (2, 1, 1) and gets no negative extents.
Vec3 absScale(const Transform& t) {
    Vec3 s = t.lossyScale();
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

// The single test for whether a component gets a Bullet object: it and its object must be alive,
// the component enabled, the object active through its whole chain of parents, and not a
// prototype. rebuildTree and adoptAll both rely on it.
bool participates(const Component& c) {
    const GameObject& o = c.gameObject();
    return c.alive() && c.enabled() && o.alive() && o.activeInHierarchy() && !o.isPrototype();
}

// The kind decides how syncIn moves an entry, what the overlap filter lets it meet and which
// Bullet call removes it. Body is the one kind whose `co` is a btRigidBody, so rigid() must not be
// used on the others.
enum class Kind { Static, Trigger, Body, Character };

// One collider as a part of a Bullet object.
struct Part {
    // A raw pointer, valid because detach removes the entry when a collider leaves. The handle
    // beside it is what touches store, since those can outlive the collider.
    Collider* collider = nullptr;
    Handle handle;
    int layer = 0;
    bool trigger = false;
};

// Everything that belongs to one Bullet object. Bullet keeps plain pointers to the shape, the
// child shapes and the mesh arrays, so the entry owns them for as long as the object is in the
// world. Entries are held by unique_ptr, so their addresses stay good when the list grows or is
// reordered; `owner` and Bullet's user pointers depend on that.
struct Entry {
    Kind kind = Kind::Static;
    GameObject* object = nullptr;  // whose pose the Bullet object follows
    Handle objectHandle;
    std::uint64_t group = 0;  // objects of one body (its shape, its triggers) never meet each other
    std::vector<Part> parts;  // compound children in order, or the one collider
    Rigidbody* body = nullptr;
    CharacterController* character = nullptr;
    std::unique_ptr<btCollisionObject> co;  // a btRigidBody for bodies
    std::unique_ptr<btCollisionShape> shape;
    std::vector<std::unique_ptr<btCollisionShape>> childShapes;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    Vec3 offset{0.0f};  // the Bullet object's origin in the followed object's frame
    bool movable = false;  // can move into a static collider (bodies, characters, triggers on them)
    bool dynamic = false;  // moved by forces
    int layer = 0;
    // Lets removeEntry find the entry's slot without a search. It has to be corrected whenever an
    // entry changes its place in the list.
    std::size_t index = 0;  // in Impl::entries
    // Pose last read from (or written to) the followed object, to notice code moving it.
    Vec3 lastPos{0.0f};
    Quat lastRot{1, 0, 0, 0};
    Vec3 lastScale{1.0f};
    std::uint32_t lastVersion = 0;  // of the followed transform, as last read or written
    // Body settings as last handed to Bullet.
    float mass = 0, drag = -1, angularDrag = -1;
    bool kinematic = false, gravity = true;
    RigidbodyConstraints constraints;
    // The velocities last exchanged with Bullet. syncBodyIn compares the component's values with
    // these to tell a velocity that game code has set from one that syncOut wrote there itself.
    Vec3 syncedVelocity{0.0f}, syncedAngular{0.0f};
    // Taken at the end of syncBodyIn. After the step the solver has already stopped or turned the
    // body, so contact velocities read from Bullet then would lose the force of the impact.
    Vec3 preVelocity{0.0f}, preAngular{0.0f};  // before the step, for impact speeds
    btTransform previous, current;  // the last two stepped poses, for drawing between them
    bool betweenSteps = false;      // drawn between them since the last step
    // Character shape as built.
    float charHeight = 0, charRadius = 0;
    // A character checks itself against static colliders only when it or they may have moved
    // into each other other than by its own sweeps (teleported, reshaped, statics moved or added).
    bool recoverAll = true;
    // The value of Impl::staticsMoved at the character's last move. A difference means some static
    // collider has moved, come or gone since, and the next move must check for overlap with
    // statics again.
    std::uint64_t staticsSeen = 0;
    Vec3 charCenter{0.0f};

    btRigidBody* rigid() const { return static_cast<btRigidBody*>(co.get()); }
    // Finds the collider behind a Bullet child index. With one part the index is ignored, because
    // Bullet may give -1 or a triangle number there; with several, `parts` must run parallel to
    // the compound's children. An index out of range falls back to the first part, and an entry
    // without parts gives null.
    const Part* partAt(int index) const {
        if (parts.empty()) return nullptr;
        if (parts.size() == 1 || index < 0 || static_cast<std::size_t>(index) >= parts.size()) return &parts[0];
        return &parts[static_cast<std::size_t>(index)];
    }
    // gatherTouches calls a pair awake when either side is, and diffTouches sends Stay just for
    // awake pairs. Statics are ruled out by kind, so a body asleep on the floor makes no Stay
    // events.
    bool awake() const { return co && co->isActive() && kind != Kind::Static; }
};

// addToBullet stores the entry in the user pointer. An object that was not put there by it, such
// as the temporary probe in overlap(), has none and yields null, so callers check.
Entry* entryOf(const btCollisionObject* co) { return co ? static_cast<Entry*>(co->getUserPointer()) : nullptr; }

// The comparison is by `a`, then by `b`. With the smaller handle in `a`, a pair has one key
// whichever way round Bullet reports it, and diffTouches can walk two sorted lists side by side.
struct PairKey {
    std::uint64_t a = 0, b = 0;  // collider handles, a < b
    auto operator<=>(const PairKey&) const = default;
};

struct PairPoint {
    Vec3 onA, onB, normalOnB;  // Bullet's: the normal on B points towards A
    float distance;
};

// One pair of colliders in contact during a step. It stores handles rather than pointers because
// it is kept until the next step and delivered after callbacks that may have destroyed either
// side. The velocities are filled in for solid contacts and stay zero for triggers.
struct Touch {
    PairKey key;
    Handle colliderA, colliderB, objectA, objectB;
    bool trigger = false;
    bool awake = false;
    int pointCount = 0;
    PairPoint points[MaxPairPoints];
    Vec3 velocityA{0.0f}, velocityB{0.0f};  // at the first point
};

enum class EventKind { Enter, Stay, Exit };

// `toA` and `toB` say which sides are to hear of it. Both do by default; forget() turns off the
// side of the collider that is leaving.
struct ContactEvent {
    EventKind kind;
    Touch touch;
    bool toA = true, toB = true;
};

}  // namespace

// The order of the members matters: Bullet's world uses the dispatcher, broadphase, solver and
// configuration, so they are declared before it and destroyed after it. `entries` comes later
// still, and is therefore destroyed while the world still exists.
struct PhysicsWorld::Impl {
    PhysicsSettings settings;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    // Replaces Bullet's own test of group and mask bits, so the 1 and -1 given in addToBullet
    // decide nothing about pairs. It is asked when two bounds begin to overlap; a pair already
    // made is not asked about again, which is why setLayersCollide rebuilds everything.
    struct Filter : btOverlapFilterCallback {
        Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            const Entry* a = entryOf(static_cast<btCollisionObject*>(p0->m_clientObject));
            const Entry* b = entryOf(static_cast<btCollisionObject*>(p1->m_clientObject));
            return a && b && impl->meet(*a, *b);
        }
    } filter;

    std::vector<std::unique_ptr<Entry>> entries;
    // A body's entry is registered under its Rigidbody and under each solid collider in it, so a
    // lookup from any of them reaches the same entry. Triggers on a body have entries of their
    // own.
    std::unordered_map<const Component*, Entry*> owner;  // collider, body or character -> its entry
    std::vector<Handle> dirty;  // roots whose subtree must be rebuilt
    std::vector<Touch> touching;  // sorted by key
    std::vector<Touch> scratch;
    std::vector<ContactEvent> events;
    std::uint64_t staticsMoved = 0;  // changes whenever a static collider moves, comes or goes
    // What a character's move may meet, gathered once a move (kept to save the allocations).
    std::vector<std::pair<btCollisionObject*, std::pair<btVector3, btVector3>>> moveCandidates;
    std::vector<Entry*> characters;  // the character entries among `entries`
    std::uint64_t charactersCheckedAt = ~std::uint64_t{0};

    Impl(PhysicsSettings s) : settings(std::move(s)) {
        filter.impl = this;
        world.getPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity(toBt(settings.gravity));
        // Only what is awake has its bounds brought up to date each step: the town's statics
        // sleep, and the sync updates the bounds of any that code moves.
        world.setForceUpdateAllAabbs(false);
    }

    // The entries own the Bullet objects and are destroyed before `world`. Taking the objects out
    // first keeps the world's own destructor from walking over pointers to freed memory.
    ~Impl() {
        for (auto& e : entries) removeFromBullet(*e);
    }

    // Decides which pairs Bullet tracks. A wall and a free trigger never pair, since neither can
    // move. A character and a kinematic platform do not pair either, having no trigger and nothing
    // dynamic between them; moveCharacter deals with those. A falling crate and a wall do, if
    // their layers allow it. Group 0 means belonging to no body and so excludes nothing.
    bool meet(const Entry& a, const Entry& b) const {
        if (a.group != 0 && a.group == b.group) return false;
        if (!a.movable && !b.movable) return false;
        bool trigger = a.kind == Kind::Trigger || b.kind == Kind::Trigger;
        // Kinematic bodies, characters and static colliders stop one another only through the
        // character's own sweeps.
        if (!trigger && !a.dynamic && !b.dynamic) return false;
        // Layers are those of the entries, that is, of the followed objects, so a compound body is
        // filtered here by its Rigidbody's object and not by the layers of its child colliders.
        return settings.layersCollide(a.layer, b.layer);
    }

    // ---- building ----

    void removeFromBullet(Entry& e) {
        // An entry whose shape could not be made is dropped before its Bullet object exists, so
        // there may be nothing to take out.
        if (!e.co) return;
        if (e.kind == Kind::Body)
            world.removeRigidBody(e.rigid());
        else
            world.removeCollisionObject(e.co.get());
    }

    // The steps must run while `e` is alive: the list of characters, Bullet and `owner` all refer
    // to it, and pop_back destroys it. Callers may not touch the entry afterwards.
    void removeEntry(Entry* e) {
        ++staticsMoved;
        if (e->kind == Kind::Character) characters.erase(std::find(characters.begin(), characters.end(), e));
        removeFromBullet(*e);
        for (const Part& p : e->parts) owner.erase(p.collider);
        if (e->body) owner.erase(e->body);
        if (e->character) owner.erase(e->character);
        std::size_t i = e->index;
        // Removal swaps the last entry into the gap instead of shifting the rest. With five
        // entries, removing index 1 puts the former index 4 there and sets its index to 1. The
        // order of entries therefore changes, and no loop over them may remove one as it goes.
        if (i + 1 != entries.size()) {
            std::swap(entries[i], entries.back());
            entries[i]->index = i;
        }
        entries.pop_back();
    }

    // Returns the shape at the collider's world scale, or null for a kind it does not know and for
    // a mesh without a full triangle. Sizes have a floor of 0.001 so that a zero size or scale
    // still gives Bullet a usable shape. The entry is passed in because a mesh shape needs its
    // arrays kept there.
    std::unique_ptr<btCollisionShape> makeShape(Collider& c, const Vec3& scale, Entry& e) {
        if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
            Vec3 half = glm::max(glm::abs(box->size * scale) * 0.5f, Vec3(0.001f));
            return std::make_unique<btBoxShape>(toBt(half));
        }
        if (auto* s = dynamic_cast<SphereCollider*>(&c)) {
            // A sphere cannot be stretched, so the largest axis wins: radius 0.5 under scale (1,
            // 3, 2) becomes 1.5.
            float r = std::max(0.001f, std::fabs(s->radius) * std::max({scale.x, scale.y, scale.z}));
            return std::make_unique<btSphereShape>(r);
        }
        if (auto* cap = dynamic_cast<CapsuleCollider*>(&c)) {
            float r = std::max(0.001f, std::fabs(cap->radius) * std::max(scale.x, scale.z));
            float h = std::fabs(cap->height) * scale.y;
            // Bullet's capsule height is the length between the centres of its two round ends. A
            // collider 1.8 high with radius 0.3 passes 1.8 - 0.6 = 1.2. One shorter than its own
            // diameter is clamped to 0 and becomes a sphere.
            return std::make_unique<btCapsuleShape>(r, std::max(0.0f, h - 2 * r));
        }
        if (auto* m = dynamic_cast<MeshCollider*>(&c)) {
            std::shared_ptr<const TriangleMesh> mesh = m->triangleMesh();
            if (!mesh || mesh->indices.size() < 3) return nullptr;
            e.meshVertices.clear();
            e.meshVertices.reserve(mesh->vertices.size() * 3);
            for (const Vec3& v : mesh->vertices) {
                // The scale is baked into the vertices, so a later change of scale cannot be
                // applied by moving the object. syncIn marks the tree for a rebuild instead.
                Vec3 s = v * scale;
                e.meshVertices.insert(e.meshVertices.end(), {s.x, s.y, s.z});
            }
            e.meshIndices.assign(mesh->indices.begin(), mesh->indices.end());
            btIndexedMesh im;
            im.m_numTriangles = static_cast<int>(e.meshIndices.size() / 3);
            // Bullet reads these buffers in place and makes no copy. The vectors in the entry must
            // not be resized or refilled while the shape is in use.
            im.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(e.meshIndices.data());
            im.m_triangleIndexStride = 3 * sizeof(int);
            im.m_numVertices = static_cast<int>(mesh->vertices.size());
            im.m_vertexBase = reinterpret_cast<const unsigned char*>(e.meshVertices.data());
            im.m_vertexStride = 3 * sizeof(btScalar);
            e.meshArray = std::make_unique<btTriangleIndexVertexArray>();
            e.meshArray->addIndexedMesh(im, PHY_INTEGER);
            return std::make_unique<btBvhTriangleMeshShape>(e.meshArray.get(), true);
        }
        return nullptr;
    }

    // Creates the entry with its identity and its place in the list; the caller adds shape, parts
    // and the Bullet object. Raising staticsMoved for every kind is coarse but errs towards
    // checking: characters then look for overlap with statics once more.
    Entry& newEntry(Kind kind, GameObject& followed) {
        ++staticsMoved;
        auto e = std::make_unique<Entry>();
        e->kind = kind;
        e->object = &followed;
        e->objectHandle = followed.handle();
        e->layer = followed.layer;
        e->index = entries.size();
        entries.push_back(std::move(e));
        return *entries.back();
    }

    // Records the pose the Bullet object is about to be built from. With the version stored,
    // syncIn does not take the very pose used for building as a later move.
    void readPose(Entry& e) {
        const Transform& t = e.object->transform();
        e.lastPos = t.position();
        e.lastRot = t.rotation();
        e.lastScale = t.lossyScale();
        e.lastVersion = t.version();
    }

    // Where the Bullet object of `e` stands, from its followed object's pose.
    btTransform worldPose(const Entry& e, const Vec3& pos, const Quat& rot) const {
        // A character's capsule stands upright however its object is turned. The rotation still
        // turns the offset, so a capsule centre that is off the axis swings round with the object.
        if (e.kind == Kind::Character) return pose(pos + rot * e.offset, Quat(1, 0, 0, 0));
        return pose(pos + rot * e.offset, rot);
    }

    void addToBullet(Entry& e, btTransform at) {
        e.co->setUserPointer(&e);
        e.co->setWorldTransform(at);
        // The interpolation pose is set as well because Bullet derives a kinematic object's
        // velocity from the difference between the two. Left at its default, the first step would
        // see a jump from the origin.
        e.co->setInterpolationWorldTransform(at);
        e.previous = e.current = at;
        if (e.kind == Kind::Body) {
            world.addRigidBody(e.rigid(), 1, -1);
        } else {
            world.addCollisionObject(e.co.get(), 1, -1);
            // A static object sleeps, as Bullet's own static bodies do, so that resting bodies on it
            // cost nothing.
            if (e.kind == Kind::Static) e.co->setActivationState(ISLAND_SLEEPING);
        }
    }

    // Builds a collider that has a Bullet object to itself: a static, a free trigger, or a trigger
    // on a body. The last is given the body, which makes it movable, and the body's object, whose
    // key becomes the group that keeps it from touching its own body.
    void buildSingle(Collider& c, Kind kind, Rigidbody* body, GameObject* bodyObject) {
        GameObject& o = c.gameObject();
        Entry& e = newEntry(kind, o);
        readPose(e);
        Vec3 scale = absScale(o.transform());
        e.shape = makeShape(c, scale, e);
        // No shape, for example from an empty mesh: the half-made entry is taken back before it
        // reaches Bullet or `owner`.
        if (!e.shape) {
            removeEntry(&e);
            return;
        }
        e.offset = c.center * scale;
        e.parts.push_back({&c, c.handle(), o.layer, c.isTrigger});
        e.movable = body != nullptr;
        e.group = bodyObject ? key(bodyObject->handle()) : 0;
        e.co = std::make_unique<btCollisionObject>();
        e.co->setCollisionShape(e.shape.get());
        if (kind == Kind::Trigger) e.co->setCollisionFlags(e.co->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        else e.co->setCollisionFlags(e.co->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
        if (e.movable) {
            // A trigger that rides on a body is moved by code each step. The kinematic flag tells
            // Bullet so, and switching deactivation off keeps its bounds updated, since the world
            // refreshes those of awake objects alone.
            e.co->setCollisionFlags(e.co->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            e.co->setActivationState(DISABLE_DEACTIVATION);
        }
        owner[&c] = &e;
        addToBullet(e, worldPose(e, e.lastPos, e.lastRot));
    }

    void buildCharacter(CharacterController& c) {
        GameObject& o = c.gameObject();
        Entry& e = newEntry(Kind::Character, o);
        readPose(e);
        e.character = &c;
        characters.push_back(&e);
        e.parts.push_back({&c, c.handle(), o.layer, false});
        e.movable = true;
        // The character's own object is its group, the same number a Rigidbody on that object
        // would use, so the two never meet.
        e.group = key(o.handle());
        e.co = std::make_unique<btCollisionObject>();
        e.co->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
        e.co->setActivationState(DISABLE_DEACTIVATION);
        shapeCharacter(e);
        owner[&c] = &e;
        addToBullet(e, worldPose(e, e.lastPos, e.lastRot));
    }

    // Also remembers the height, radius and centre it built from. prepare, syncIn and
    // moveCharacter compare them with the component to notice a change. The height is raised to at
    // least twice the radius, so height 0.4 with radius 0.3 gives a sphere of radius 0.3.
    void shapeCharacter(Entry& e) {
        CharacterController& c = *e.character;
        e.charHeight = c.height;
        e.charRadius = c.radius;
        e.charCenter = c.center;
        float r = std::max(0.01f, c.radius);
        float h = std::max(c.height, 2 * r);
        e.shape = std::make_unique<btCapsuleShape>(r, h - 2 * r);
        e.offset = c.center;
        e.co->setCollisionShape(e.shape.get());
    }

    // Builds one rigid body from the solid colliders that belong to it. A single collider on the
    // body's own object is used directly, with its centre as the entry's offset. Otherwise the
    // shapes go into a compound whose origin is the object's own, and the offset stays zero. No
    // usable collider leaves an empty shape, so the body still moves but touches nothing.
    void buildBody(Rigidbody& rb, const std::vector<Collider*>& solids) {
        GameObject& o = rb.gameObject();
        Entry& e = newEntry(Kind::Body, o);
        readPose(e);
        e.body = &rb;
        e.movable = true;
        e.dynamic = !rb.isKinematic;
        e.group = key(o.handle());
        const Transform& bt = o.transform();
        const Quat invRot = glm::inverse(e.lastRot);
        auto single = [&](Collider* c) { return &c->gameObject() == &o; };
        if (solids.size() == 1 && single(solids[0])) {
            Collider& c = *solids[0];
            Vec3 scale = absScale(bt);
            e.shape = makeShape(c, scale, e);
            e.offset = c.center * scale;
            if (e.shape) e.parts.push_back({&c, c.handle(), c.gameObject().layer, false});
        } else if (!solids.empty()) {
            auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(solids.size()));
            for (Collider* c : solids) {
                const Transform& ct = c->gameObject().transform();
                Vec3 scale = absScale(ct);
                auto child = makeShape(*c, scale, e);
                // A collider without a shape is left out of both the compound and `parts`. Adding
                // it to one alone would shift the child numbers and credit hits to the wrong
                // collider.
                if (!child) continue;
                Quat rel = invRot * ct.rotation();
                // The child's place in the body's frame. With the body at (10, 0, 0) turned 90
                // degrees about y and a child at (11, 0, 0), the difference (1, 0, 0) becomes (0,
                // 0, 1). The collider's own centre is then added, scaled and turned by the child's
                // relative rotation.
                Vec3 at = invRot * (ct.position() - e.lastPos) + rel * (c->center * scale);
                compound->addChildShape(pose(at, rel), child.get());
                e.childShapes.push_back(std::move(child));
                e.parts.push_back({c, c->handle(), c->gameObject().layer, false});
            }
            e.shape = std::move(compound);
        }
        if (!e.shape) e.shape = std::make_unique<btEmptyShape>();
        e.mass = rb.mass;
        e.kinematic = rb.isKinematic;
        // Zero mass is how Bullet marks a body that forces do not move. Kinematic bodies need it,
        // and a mass of zero or less ends up the same way, with a warning further down.
        float mass = (rb.isKinematic || rb.mass <= 0.0f) ? 0.0f : rb.mass;
        btVector3 inertia(0, 0, 0);
        if (mass > 0.0f) {
            if (e.parts.empty())
                inertia = btVector3(1, 1, 1) * (0.1f * mass);
            else
                e.shape->calculateLocalInertia(mass, inertia);
        }
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, e.shape.get(), inertia);
        info.m_friction = 0.6f;
        info.m_restitution = 0.0f;
        auto body = std::make_unique<btRigidBody>(info);
        if (rb.isKinematic) {
            body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            body->setActivationState(DISABLE_DEACTIVATION);
        } else if (rb.mass <= 0.0f) {
            Log::warn("physics: the Rigidbody on " + o.path() + " has no mass; it stays where it is");
        }
        e.co = std::move(body);
        for (const Part& p : e.parts) owner[p.collider] = &e;
        owner[&rb] = &e;
        // The body must be in the world before its settings are applied: Bullet gives a dynamic
        // body the world's gravity when it is added, and applyBodySettings then sets it to zero
        // where useGravity is off.
        addToBullet(e, worldPose(e, e.lastPos, e.lastRot));
        applyBodySettings(e);
        // Frozen axes hold from the start, whatever velocity the scene gave.
        e.rigid()->setLinearVelocity(toBt(rb.velocity) * e.rigid()->getLinearFactor());
        e.rigid()->setAngularVelocity(toBt(rb.angularVelocity) * e.rigid()->getAngularFactor());
        e.syncedVelocity = rb.velocity;
        e.syncedAngular = rb.angularVelocity;
    }

    // Hands drag, gravity and frozen axes to Bullet and remembers them, so that syncBodyIn calls
    // this again just when one has changed. Mass and isKinematic are not handled here, as those
    // need a new Bullet object.
    void applyBodySettings(Entry& e) {
        Rigidbody& rb = *e.body;
        btRigidBody* b = e.rigid();
        e.drag = rb.drag;
        e.angularDrag = rb.angularDrag;
        e.gravity = rb.useGravity;
        e.constraints = rb.constraints;
        // Bullet keeps (1 - damping)^dt of the speed in a step, so this conversion makes the loss
        // exp(-drag * dt), the same over a second whatever the step length. Drag 1 becomes a
        // damping of about 0.632, and a step of 0.02 s keeps about 98 percent. Negative drag
        // counts as none.
        auto damping = [](float drag) { return std::clamp(1.0f - std::exp(-std::max(0.0f, drag)), 0.0f, 1.0f); };
        b->setDamping(damping(rb.drag), damping(rb.angularDrag));
        if (rb.useGravity) {
            b->setFlags(b->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            if (!rb.isKinematic) b->setGravity(world.getGravity());
        } else {
            b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            b->setGravity(btVector3(0, 0, 0));
        }
        const RigidbodyConstraints& k = rb.constraints;
        // A factor of 0 removes that axis from the effect of forces and impulses, and 1 leaves it
        // free. A velocity set directly is not filtered by it, hence the multiplication wherever
        // this code sets one.
        b->setLinearFactor(btVector3(k.freezePositionX ? 0 : 1, k.freezePositionY ? 0 : 1, k.freezePositionZ ? 0 : 1));
        b->setAngularFactor(btVector3(k.freezeRotationX ? 0 : 1, k.freezeRotationY ? 0 : 1, k.freezeRotationZ ? 0 : 1));
    }

    // Rebuilds every Bullet object of `root`'s subtree from the components taking part now.
    void rebuildTree(GameObject& root) {
        struct Found {
            Rigidbody* body;
            std::vector<Collider*> solids;
        };
        std::vector<Found> bodies;
        std::vector<std::pair<Collider*, Kind>> singles;
        std::vector<std::pair<Collider*, Rigidbody*>> bodyTriggers;
        std::vector<CharacterController*> characters;
        // Each collider joins the nearest body at or above it.
        std::vector<std::pair<GameObject*, int>> stack{{&root, -1}};
        while (!stack.empty()) {
            auto [o, bodyIndex] = stack.back();
            stack.pop_back();
            // Skipping an inactive object skips its whole subtree, since its children are never
            // pushed.
            if (!o->alive() || !o->activeInHierarchy()) continue;
            // The body is looked for before any collider of the same object, so the order in which
            // components were added does not matter. The first one taking part is used and
            // replaces the inherited index for this object and everything below it.
            for (auto& comp : o->components()) {
                if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && participates(*rb)) {
                    bodies.push_back({rb, {}});
                    bodyIndex = static_cast<int>(bodies.size()) - 1;
                    break;
                }
            }
            for (auto& comp : o->components()) {
                auto* c = dynamic_cast<Collider*>(comp.get());
                if (!c || !participates(*c)) continue;
                // A CharacterController is a Collider too, so it has to be recognised before the
                // trigger and solid cases or it would be built as an ordinary shape.
                if (auto* cc = dynamic_cast<CharacterController*>(c)) {
                    characters.push_back(cc);
                } else if (c->isTrigger) {
                    if (bodyIndex >= 0)
                        bodyTriggers.emplace_back(c, bodies[static_cast<std::size_t>(bodyIndex)].body);
                    else
                        singles.emplace_back(c, Kind::Trigger);
                } else if (bodyIndex >= 0) {
                    if (dynamic_cast<MeshCollider*>(c)) {
                        Log::warn("physics: the MeshCollider on " + o->path() +
                                  " is a static mesh and cannot move with a Rigidbody; it is left out");
                        continue;
                    }
                    bodies[static_cast<std::size_t>(bodyIndex)].solids.push_back(c);
                } else {
                    singles.emplace_back(c, Kind::Static);
                }
            }
            const auto& kids = o->children();
            // Pushed in reverse so that the stack hands the children back in their own order.
            for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.emplace_back(*it, bodyIndex);
        }
        // Drop what these components had, and whatever else was built under this root.
        auto drop = [&](const Component* c) {
            auto it = owner.find(c);
            if (it != owner.end()) removeEntryKeepingOthers(it->second);
        };
        for (auto& f : bodies) {
            drop(f.body);
            for (Collider* c : f.solids) drop(c);
        }
        for (auto& [c, k] : singles) drop(c);
        for (auto& [c, b] : bodyTriggers) drop(c);
        for (auto* c : characters) drop(c);

        for (auto& f : bodies) buildBody(*f.body, f.solids);
        for (auto& [c, k] : singles) buildSingle(*c, k, nullptr, nullptr);
        for (auto& [c, b] : bodyTriggers) buildSingle(*c, Kind::Trigger, b, &b->gameObject());
        for (auto* c : characters) buildCharacter(*c);
    }

    // Removes an entry; its other colliders (if it held several) are rebuilt with their root.
    void removeEntryKeepingOthers(Entry* e) {
        std::vector<Handle> others;
        for (const Part& p : e->parts) others.push_back(p.collider->gameObject().root().handle());
        if (e->object) others.push_back(e->object->root().handle());
        removeEntry(e);
        for (Handle h : others) markDirtyRoot(h);
    }

    // The list holds a root once, however many of its components change, so adding an object with
    // twenty colliders costs one rebuild of its tree.
    void markDirtyRoot(Handle h) {
        if (std::find(dirty.begin(), dirty.end(), h) == dirty.end()) dirty.push_back(h);
    }

    // Before a query: whatever changed since the last step is in place. A character's new height
    // is looked for once a frame (its own move takes it at once): a hundred characters casting a
    // ray each would otherwise look a hundred times over.
    void prepare() {
        flush();
        const std::uint64_t frame = Time::frameCount();
        if (frame == charactersCheckedAt) return;
        charactersCheckedAt = frame;
        for (Entry* ep : characters) {
            Entry& e = *ep;
            if (e.character->height != e.charHeight || e.character->radius != e.charRadius ||
                e.character->center != e.charCenter) {
                reshapeCharacter(e);
                const Transform& t = e.object->transform();
                e.co->setWorldTransform(worldPose(e, t.position(), t.rotation()));
                world.updateSingleAabb(e.co.get());
            }
        }
    }

    void flush() {
        // A rebuild only marks other roots when an entry spanned two subtrees; a few rounds settle it.
        for (int round = 0; round < 4 && !dirty.empty(); ++round) {
            // The list is taken over before it is walked, because rebuildTree can mark roots and
            // so change `dirty` during the loop. A handle whose object is gone resolves to nothing
            // and is skipped.
            std::vector<Handle> roots = std::move(dirty);
            dirty.clear();
            for (Handle h : roots)
                if (auto* o = dynamic_cast<GameObject*>(Object::resolve(h)); o && !o->isPrototype()) rebuildTree(*o);
        }
        dirty.clear();
    }

    // ---- leaving ----

    // The collider leaves at once: its touches end, and each partner hears an exit now, while
    // the one leaving is still there to be named.
    void forget(const Collider& c) {
        const std::uint64_t k = key(c.handle());
        auto gone = [&](const Touch& t) { return t.key.a == k || t.key.b == k; };
        std::vector<ContactEvent> exits;
        for (const Touch& t : touching) {
            if (!gone(t)) continue;
            // Copies the touch, since the original is erased before the callbacks run. Erasing
            // first also means that a callback which detaches the same collider again, or steps
            // into this function for another one, does not find the touch a second time.
            ContactEvent ev{EventKind::Exit, t};
            const bool isA = key(t.colliderA) == k;
            ev.toA = !isA;
            ev.toB = isA;
            exits.push_back(ev);
        }
        if (exits.empty()) return;
        touching.erase(std::remove_if(touching.begin(), touching.end(), gone), touching.end());
        for (const ContactEvent& ev : exits) deliverOne(ev);
    }

    // ---- stepping ----

    Vec3 velocityOf(const Entry& e, const Vec3& at) const {
        switch (e.kind) {
            case Kind::Body: {
                const btRigidBody* b = e.rigid();
                Vec3 lin = e.dynamic ? e.preVelocity : toVec(b->getLinearVelocity());
                Vec3 ang = e.dynamic ? e.preAngular : toVec(b->getAngularVelocity());
                Vec3 com = toVec(b->getCenterOfMassPosition());
                return lin + glm::cross(ang, at - com);
            }
            case Kind::Character: return e.character->velocity();
            default: return Vec3(0.0f);
        }
    }

    // Brings Bullet up to date with the components before a step, in a fixed order: pending
    // rebuilds, then settings that need a new object, then poses. Both loops merely mark trees as
    // dirty and leave the flush until after they end, because a rebuild changes `entries` while
    // they would be walking it.
    void syncIn() {
        flush();
        // Settings that need a new Bullet object.
        for (auto& ep : entries) {
            Entry& e = *ep;
            if (e.object->layer != e.layer) markDirtyRoot(e.object->root().handle());
            if (e.kind == Kind::Body && (e.body->isKinematic != e.kinematic || e.body->mass != e.mass))
                markDirtyRoot(e.object->root().handle());
        }
        flush();
        for (auto& ep : entries) {
            Entry& e = *ep;
            const Transform& t = e.object->transform();
            switch (e.kind) {
                case Kind::Static:
                case Kind::Trigger:
                case Kind::Character: {
                    bool reshaped = false;
                    if (e.kind == Kind::Character && (e.character->height != e.charHeight ||
                                                      e.character->radius != e.charRadius ||
                                                      e.character->center != e.charCenter)) {
                        reshapeCharacter(e);
                        reshaped = true;
                    }
                    // Only what moved since it was last read.
                    if (t.version() == e.lastVersion && !reshaped) break;
                    // A new scale changes the shape and not just the pose. The stored version is
                    // left alone here, as the rebuild reads the pose anew.
                    if (t.lossyScale() != e.lastScale) {
                        markDirtyRoot(e.object->root().handle());
                        break;
                    }
                    e.lastVersion = t.version();
                    e.lastPos = t.position();
                    e.lastRot = t.rotation();
                    e.co->setWorldTransform(worldPose(e, e.lastPos, e.lastRot));
                    // Statics sleep and the world does not refresh the bounds of sleeping objects,
                    // so without this call a moved wall would still be found at its old place.
                    world.updateSingleAabb(e.co.get());
                    if (e.kind == Kind::Static) ++staticsMoved;
                    if (e.kind == Kind::Character) e.recoverAll = true;
                    break;
                }
                case Kind::Body: syncBodyIn(e, t); break;
            }
        }
        flush();  // scale changes
    }

    // Takes over what game code did to a body since the last step. The order counts: settings
    // first, then the pose, then velocities, then forces and impulses added on top, and a sleep
    // request last, so that it wins over everything before it.
    void syncBodyIn(Entry& e, const Transform& t) {
        Rigidbody& rb = *e.body;
        btRigidBody* b = e.rigid();
        if (rb.drag != e.drag || rb.angularDrag != e.angularDrag || rb.useGravity != e.gravity ||
            !(rb.constraints == e.constraints))
            applyBodySettings(e);
        const bool moved = t.version() != e.lastVersion;
        Vec3 p = moved ? t.position() : e.lastPos;
        Quat q = moved ? t.rotation() : e.lastRot;
        e.lastVersion = t.version();
        if (e.kinematic) {
            // A kinematic body goes where its transform is; Bullet works out its velocity from
            // the move, so that it pushes what it meets (and stops when it stops).
            b->setWorldTransform(worldPose(e, p, q));
            e.lastPos = p;
            e.lastRot = q;
        } else if (moved) {
            // Code moved it: a teleport.
            btTransform at = worldPose(e, p, q);
            b->setWorldTransform(at);
            b->setInterpolationWorldTransform(at);
            // Both drawing poses jump too; otherwise interpolate would draw the body gliding from
            // its old place to the new one.
            e.previous = e.current = at;
            e.lastPos = p;
            e.lastRot = q;
            b->activate(true);
            world.updateSingleAabb(b);
        }
        if (!e.kinematic) {
            // A difference from the last exchanged value means that code has written a velocity.
            // Handing it over unconditionally would wake every resting body in every step.
            if (rb.velocity != e.syncedVelocity) {
                b->setLinearVelocity(toBt(rb.velocity) * b->getLinearFactor());
                b->activate(true);
            }
            if (rb.angularVelocity != e.syncedAngular) {
                b->setAngularVelocity(toBt(rb.angularVelocity) * b->getAngularFactor());
                b->activate(true);
            }
            if (rb.force_ != Vec3(0.0f)) {
                // Bullet gathers the force until the step uses it, so it is not yet part of
                // preVelocity. The torque impulse below changes the spin at once and therefore is.
                b->applyCentralForce(toBt(rb.force_));
                b->activate(true);
            }
            if (rb.torque_ != Vec3(0.0f)) {
                b->applyTorque(toBt(rb.torque_));
                b->activate(true);
            }
            if (rb.angularImpulse_ != Vec3(0.0f)) {
                b->applyTorqueImpulse(toBt(rb.angularImpulse_));
                b->activate(true);
            }
            if (rb.sleepRequest_ > 0) {
                b->setActivationState(ISLAND_SLEEPING);
                b->setLinearVelocity(btVector3(0, 0, 0));
                b->setAngularVelocity(btVector3(0, 0, 0));
            } else if (rb.sleepRequest_ < 0) {
                b->activate(true);
            }
            e.preVelocity = toVec(b->getLinearVelocity());
            e.preAngular = toVec(b->getAngularVelocity());
        }
        // The requests hold for one step. They are cleared for kinematic bodies too, so nothing
        // saved up is released when a body turns dynamic.
        rb.force_ = rb.torque_ = rb.angularImpulse_ = Vec3(0.0f);
        rb.sleepRequest_ = 0;
    }

    // The object is taken out and put back so that Bullet drops the pairs and contacts made with
    // the old capsule. Setting recoverAll makes the next move look for overlap with statics, since
    // a taller or wider capsule may now reach into a wall.
    void reshapeCharacter(Entry& e) {
        e.recoverAll = true;
        world.removeCollisionObject(e.co.get());
        shapeCharacter(e);
        world.addCollisionObject(e.co.get(), 1, -1);
    }

    // Writes the result of the step back to the components of dynamic bodies. Kinematic ones just
    // have their sleeping state read, as their transform is the source and not the result.
    void syncOut() {
        for (auto& ep : entries) {
            Entry& e = *ep;
            if (e.kind != Kind::Body) continue;
            Rigidbody& rb = *e.body;
            btRigidBody* b = e.rigid();
            rb.sleeping_ = b->getActivationState() == ISLAND_SLEEPING;
            if (e.kinematic) continue;
            e.previous = e.current;
            e.current = b->getWorldTransform();
            // A body asleep at an unchanged pose is skipped, which keeps its transform's version
            // still. One that was last drawn between two steps must be written once more, or it
            // would stay at the drawn place.
            if (!b->isActive() && e.previous == e.current && !e.betweenSteps) continue;
            e.betweenSteps = false;
            // Both copies get the same value, so the next syncBodyIn sees no change unless code
            // writes a velocity in between.
            rb.velocity = e.syncedVelocity = toVec(b->getLinearVelocity());
            rb.angularVelocity = e.syncedAngular = toVec(b->getAngularVelocity());
            placeObject(e, e.current);
        }
    }

    // The inverse of worldPose for bodies: the offset is turned and taken off the Bullet origin to
    // get the object's position. The pose and version are read back after writing, so this write
    // is not mistaken for a teleport in the next syncIn.
    void placeObject(Entry& e, const btTransform& at) {
        Quat q = toQuat(at.getRotation());
        Vec3 p = toVec(at.getOrigin()) - q * e.offset;
        Transform& t = e.object->transform();
        t.setPosition(p);
        t.setRotation(q);
        e.lastPos = t.position();
        e.lastRot = t.rotation();
        e.lastVersion = t.version();
    }

    // ---- contacts ----

    void gatherTouches() {
        scratch.clear();
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const int points = m->getNumContacts();
            if (points == 0) continue;
            Entry* a = entryOf(m->getBody0());
            Entry* b = entryOf(m->getBody1());
            if (!a || !b) continue;
            const bool awake = a->awake() || b->awake();
            for (int j = 0; j < points; ++j) {
                const btManifoldPoint& pt = m->getContactPoint(j);
                const Part* pa = a->partAt(pt.m_index0);
                const Part* pb = b->partAt(pt.m_index1);
                if (!pa || !pb) continue;
                const bool trigger = pa->trigger || pb->trigger;
                // Bullet keeps points while the shapes are still slightly apart. A trigger needs a
                // real overlap, while a solid contact is allowed 0.005, so that a body resting
                // with a hair's gap does not flicker between Enter and Exit.
                if (pt.getDistance() > (trigger ? 0.0f : TouchDistance)) continue;
                // Pairs keyed by collider, smaller handle first.
                bool swap = key(pa->handle) > key(pb->handle);
                const Part* first = swap ? pb : pa;
                const Part* second = swap ? pa : pb;
                Entry* ea = swap ? b : a;
                Entry* eb = swap ? a : b;
                PairKey k{key(first->handle), key(second->handle)};
                Touch* t = nullptr;
                // Looks at the last touch alone, which is enough while points of one pair follow
                // each other. Pairs that alternate inside a manifold produce duplicates, and the
                // merge after the sort joins them.
                if (!scratch.empty() && scratch.back().key == k) t = &scratch.back();
                if (!t) {
                    scratch.emplace_back();
                    t = &scratch.back();
                    t->key = k;
                    t->colliderA = first->handle;
                    t->colliderB = second->handle;
                    t->objectA = first->collider->gameObject().handle();
                    t->objectB = second->collider->gameObject().handle();
                    t->trigger = trigger;
                    t->awake = awake;
                }
                if (t->pointCount < MaxPairPoints) {
                    PairPoint& p = t->points[t->pointCount];
                    Vec3 onA = toVec(pt.getPositionWorldOnA()), onB = toVec(pt.getPositionWorldOnB());
                    Vec3 normal = toVec(pt.m_normalWorldOnB);
                    p.onA = swap ? onB : onA;
                    p.onB = swap ? onA : onB;
                    // Swapping the sides also turns the normal round, so that it keeps pointing
                    // from B towards A.
                    p.normalOnB = swap ? -normal : normal;
                    p.distance = pt.getDistance();
                    if (t->pointCount == 0 && !trigger) {
                        Vec3 at = (onA + onB) * 0.5f;
                        t->velocityA = velocityOf(*ea, at);
                        t->velocityB = velocityOf(*eb, at);
                    }
                    ++t->pointCount;
                }
            }
        }
        std::sort(scratch.begin(), scratch.end(), [](const Touch& x, const Touch& y) { return x.key < y.key; });
        // The same pair from two manifolds: one touch.
        auto out = scratch.begin();
        for (auto it = scratch.begin(); it != scratch.end(); ++it) {
            if (out != scratch.begin() && (out - 1)->key == it->key) {
                // Points are added up to the limit, and the pair is awake if any of its parts is.
                // The velocities of the first touch stay.
                Touch& into = *(out - 1);
                into.awake = into.awake || it->awake;
                for (int j = 0; j < it->pointCount && into.pointCount < MaxPairPoints; ++j)
                    into.points[into.pointCount++] = it->points[j];
                continue;
            }
            if (out != it) *out = *it;
            ++out;
        }
        scratch.erase(out, scratch.end());
    }

    // Walks the old and the new list together, which works because both are sorted by key. If P
    // and Q touched before and Q and R touch now, P gives Exit, Q gives Stay and R gives Enter.
    // Afterwards `touching` holds the new list, and the old one stays in `scratch` until
    // gatherTouches clears it.
    void diffTouches() {
        events.clear();
        auto o = touching.begin();
        auto n = scratch.begin();
        while (o != touching.end() || n != scratch.end()) {
            if (n == scratch.end() || (o != touching.end() && o->key < n->key)) {
                events.push_back({EventKind::Exit, *o});
                ++o;
            } else if (o == touching.end() || n->key < o->key) {
                events.push_back({EventKind::Enter, *n});
                ++n;
            } else {
                // Sleeping pairs stay touching without a word.
                if (n->awake) events.push_back({EventKind::Stay, *n});
                ++o;
                ++n;
            }
        }
        touching.swap(scratch);
    }

    // Builds one receiver's view of a touch. Normals are turned to point at the receiver, and the
    // relative velocity is the other's minus its own. For an exit the points, normal and velocity
    // stay empty, since the two no longer touch.
    static Collision collisionFor(const Touch& t, bool forA, Collider* self, Collider* other, GameObject& otherObject,
                                  bool withContacts) {
        Collision c;
        c.gameObject = &otherObject;
        c.collider = other;
        c.thisCollider = self;
        c.rigidbody = other->attachedRigidbody();
        if (!withContacts) return c;
        Vec3 sum(0.0f);
        c.contacts.reserve(static_cast<std::size_t>(t.pointCount));
        for (int i = 0; i < t.pointCount; ++i) {
            const PairPoint& p = t.points[i];
            // Bullet's normal on B points towards A.
            Vec3 n = forA ? p.normalOnB : -p.normalOnB;
            c.contacts.push_back({(p.onA + p.onB) * 0.5f, n, p.distance});
            sum += n;
        }
        // The normal is the mean direction of the points. Opposite normals, such as a body
        // squeezed from both sides by one collider, cancel out, and the result stays zero instead
        // of dividing by nothing.
        if (glm::length(sum) > 1e-6f) c.normal = glm::normalize(sum);
        c.relativeVelocity = forA ? t.velocityB - t.velocityA : t.velocityA - t.velocityB;
        return c;
    }

    // Components added by a callback wait for the next contact; none leave the list before the
    // end of the frame, so walking it by index up to its first size is safe.
    static void deliverTrigger(GameObject& to, GameObject& other, EventKind kind) {
        Engine* eng = to.engine();
        const std::size_t n = to.components().size();
        for (std::size_t i = 0; i < n; ++i) {
            Component* c = to.components()[i].get();
            // Tested again for each component, because the one before may have disabled it,
            // switched the object off or destroyed the other side.
            if (!c->alive() || !c->enabled() || !to.activeInHierarchy() || !other.alive()) continue;
            auto call = [&] {
                switch (kind) {
                    case EventKind::Enter: c->onTriggerEnter(other); break;
                    case EventKind::Stay: c->onTriggerStay(other); break;
                    case EventKind::Exit: c->onTriggerExit(other); break;
                }
            };
            if (eng) eng->guarded(*c, "trigger contact", call); else call();
        }
    }

    static void deliverCollision(GameObject& to, const Collision& col, EventKind kind) {
        Engine* eng = to.engine();
        const std::size_t n = to.components().size();
        for (std::size_t i = 0; i < n; ++i) {
            Component* c = to.components()[i].get();
            if (!c->alive() || !c->enabled() || !to.activeInHierarchy() || !col.gameObject->alive()) continue;
            auto call = [&] {
                switch (kind) {
                    case EventKind::Enter: c->onCollisionEnter(col); break;
                    case EventKind::Stay: c->onCollisionStay(col); break;
                    case EventKind::Exit: c->onCollisionExit(col); break;
                }
            };
            if (eng) eng->guarded(*c, "collision contact", call); else call();
        }
    }

    static bool receives(GameObject* o) { return o && o->alive() && o->activeInHierarchy(); }

    // Resolves the four handles anew for each event, since earlier callbacks may have destroyed
    // any of them. If one is gone, nobody is told. Side A hears first, and the other object is
    // checked again before B does.
    void deliverOne(const ContactEvent& ev) {
        const Touch& t = ev.touch;
        // A live handle names the very object it was taken from, so its type is known.
        auto* ca = static_cast<Collider*>(Object::resolve(t.colliderA));
        auto* cb = static_cast<Collider*>(Object::resolve(t.colliderB));
        auto* oa = static_cast<GameObject*>(Object::resolve(t.objectA));
        auto* ob = static_cast<GameObject*>(Object::resolve(t.objectB));
        if (!oa || !ob || !ca || !cb) return;
        // One side went away during this delivery: no more talk of this touch (its exit has been heard).
        if (ev.kind != EventKind::Exit && (!ca->inWorld() || !cb->inWorld())) return;
        if (t.trigger) {
            if (ev.toA && receives(oa)) deliverTrigger(*oa, *ob, ev.kind);
            if (ev.toB && receives(ob) && oa->alive()) deliverTrigger(*ob, *oa, ev.kind);
        } else {
            const bool contacts = ev.kind != EventKind::Exit;
            if (ev.toA && receives(oa)) deliverCollision(*oa, collisionFor(t, true, ca, cb, *ob, contacts), ev.kind);
            if (ev.toB && receives(ob) && oa->alive() && ca->alive())
                deliverCollision(*ob, collisionFor(t, false, cb, ca, *oa, contacts), ev.kind);
        }
    }

    void deliver() {
        // Callbacks may destroy, switch off or move anything: every target is looked up again.
        std::vector<ContactEvent> list;
        // The events are moved out first, so the walk uses a list that callbacks cannot reach,
        // even if one of them causes contacts to be gathered again.
        list.swap(events);
        for (const ContactEvent& ev : list) deliverOne(ev);
    }
};

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld(PhysicsSettings settings) : impl_(std::make_unique<Impl>(std::move(settings))) {}

// The components may be gone already (the engine lets its objects go before its systems): only
// Bullet's objects are touched.
PhysicsWorld::~PhysicsWorld() = default;

const PhysicsSettings& PhysicsWorld::settings() const { return impl_->settings; }
Vec3 PhysicsWorld::gravity() const { return impl_->settings.gravity; }

void PhysicsWorld::setGravity(const Vec3& g) {
    impl_->settings.gravity = g;
    impl_->world.setGravity(toBt(g));
    // Bullet passes a new world gravity on to its awake bodies only. Sleeping ones are set and
    // woken here, or they would go on hanging where the old gravity had left them. Bodies with
    // useGravity off keep their zero.
    for (auto& e : impl_->entries)
        if (e->kind == Kind::Body && e->gravity && e->dynamic) {
            e->rigid()->setGravity(toBt(g));
            e->rigid()->activate(true);
        }
}

void PhysicsWorld::setLayersCollide(int a, int b, bool on) {
    impl_->settings.setLayersCollide(a, b, on);
    // Pairs already made stand until their objects are put in the broadphase again.
    for (auto& e : impl_->entries) impl_->markDirtyRoot(e->object->root().handle());
    impl_->flush();
}

// Contacts are gathered but not delivered. The caller runs deliverContacts afterwards, and it must
// do so before the next step, because diffTouches clears the events it finds.
void PhysicsWorld::step(double dt) {
    simulate(dt);
    collectContacts();
}

void PhysicsWorld::simulate(double dt) {
    Impl& w = *impl_;
    w.syncIn();
    // With 0 substeps Bullet advances by exactly `dt` in a single step and neither splits it nor
    // carries time over. Dividing time into fixed steps is left to the caller.
    w.world.stepSimulation(static_cast<btScalar>(dt), 0, static_cast<btScalar>(dt));
    w.syncOut();
}

void PhysicsWorld::collectContacts() {
    impl_->gatherTouches();
    impl_->diffTouches();
}

void PhysicsWorld::deliverContacts() { impl_->deliver(); }

// Places dynamic bodies for drawing between the last two steps: alpha 0 is the earlier pose, 1 the
// later. From x = 1 to x = 2, alpha 0.25 draws at 1.25. Bullet's own poses are untouched, and
// placeObject records the new version so the next step does not read the drawn pose as a teleport.
void PhysicsWorld::interpolate(float alpha) {
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    for (auto& ep : impl_->entries) {
        Entry& e = *ep;
        if (e.kind != Kind::Body || e.kinematic) continue;
        // Moved by code since the last step (a character walking, say): that move stands, and the
        // next step takes it up. Drawing it between the last two steps would undo it.
        if (e.object->transform().version() != e.lastVersion) {
            e.betweenSteps = false;
            continue;
        }
        if (e.previous == e.current) {
            // At rest: where it stopped, not where the last frame drew it.
            if (e.betweenSteps) impl_->placeObject(e, e.current);
            e.betweenSteps = false;
            continue;
        }
        e.betweenSteps = true;
        btTransform at;
        at.setOrigin(e.previous.getOrigin().lerp(e.current.getOrigin(), alpha));
        at.setRotation(e.previous.getRotation().slerp(e.current.getRotation(), alpha));
        impl_->placeObject(e, at);
    }
}

// Empties the world without telling anyone: no exits are delivered. The inWorld_ flags are lowered
// first, while the parts can still be reached, so a later detach of these components returns at
// once.
void PhysicsWorld::clear() {
    Impl& w = *impl_;
    while (!w.entries.empty()) {
        Entry* e = w.entries.back().get();
        for (const Part& p : e->parts) p.collider->inWorld_ = false;
        if (e->body) e->body->inWorld_ = false;
        w.removeEntry(e);
    }
    w.owner.clear();
    w.characters.clear();
    w.dirty.clear();
    w.touching.clear();
}

void PhysicsWorld::adoptAll(Engine& engine) {
    engine.forEachObject(
        [&](GameObject& o) {
            for (auto& c : o.components())
                if ((dynamic_cast<Collider*>(c.get()) || dynamic_cast<Rigidbody*>(c.get())) && participates(*c))
                    attach(*c);
        },
        false);
}

// Only marks the tree; the Bullet objects are made at the next flush, by a step, a query or a
// character's move. Attaching many components of one tree in a row therefore costs one rebuild.
void PhysicsWorld::attach(Component& c) {
    if (auto* col = dynamic_cast<Collider*>(&c)) col->inWorld_ = true;
    if (auto* rb = dynamic_cast<Rigidbody*>(&c)) rb->inWorld_ = true;
    impl_->markDirtyRoot(c.gameObject().root().handle());
}

// Unlike attach, this acts at once, because the component may be about to be destroyed and the
// entry points at it. Exits go out first, while the collider can still be named. A second call for
// a collider or body does nothing, as inWorld_ is already down.
void PhysicsWorld::detach(Component& c) {
    Impl& w = *impl_;
    auto* col = dynamic_cast<Collider*>(&c);
    auto* rb = dynamic_cast<Rigidbody*>(&c);
    if (col) {
        if (!col->inWorld_) return;
        col->inWorld_ = false;
        w.forget(*col);
    }
    if (rb) {
        if (!rb->inWorld_) return;
        rb->inWorld_ = false;
    }
    auto it = w.owner.find(&c);
    if (it != w.owner.end()) w.removeEntryKeepingOthers(it->second);
    // What is left may have to be put together differently: without its Rigidbody, for instance, a
    // tree's colliders become statics.
    if (c.gameObject().alive()) w.markDirtyRoot(c.gameObject().root().handle());
}

void PhysicsWorld::refresh(GameObject& object) { impl_->markDirtyRoot(object.root().handle()); }

std::size_t PhysicsWorld::objectCount() const {
    // attach merely marks trees, so without the flush the count would miss what has just been
    // added.
    impl_->flush();
    return impl_->entries.size();
}
std::size_t PhysicsWorld::contactPairCount() const { return impl_->touching.size(); }

// ---- queries ----

namespace {

// The layer is that of the collider's own object, so two colliders of one body can answer the same
// mask differently.
bool partPasses(const Part& p, std::uint32_t mask, QueryTriggers triggers) {
    if (!(mask & layerBit(p.layer))) return false;
    return !p.trigger || triggers == QueryTriggers::Collide;
}

// A quick test before any geometry is looked at: one matching part is enough to let the whole
// object through. The callbacks must therefore check the part that was really hit once more.
bool entryMayPass(const Entry& e, std::uint32_t mask, QueryTriggers triggers) {
    for (const Part& p : e.parts)
        if (partPasses(p, mask, triggers)) return true;
    return false;
}

void fillHit(RaycastHit& hit, const Part& p, const Vec3& point, const Vec3& normal, float distance) {
    hit.point = point;
    hit.normal = normal;
    hit.distance = distance;
    hit.collider = p.collider;
    hit.gameObject = &p.collider->gameObject();
    hit.rigidbody = p.collider->attachedRigidbody();
}

// For a compound Bullet puts the child's number in m_triangleIndex. For a mesh the same field is a
// triangle, so callers use this for bodies only and take part 0 otherwise.
int childIndex(const btCollisionWorld::LocalShapeInfo* info) { return info ? info->m_triangleIndex : -1; }

// Serves two kinds of ray. By default it keeps the nearest hit and shortens the ray to it, so
// Bullet leaves out what lies behind. With `all` set it leaves the ray at full length and stores
// each hit, in no particular order.
struct RayCallback : btCollisionWorld::RayResultCallback {
    std::uint32_t mask;
    QueryTriggers triggers;
    btVector3 from, to;
    bool all = false;
    struct Found {
        const Part* part;
        float fraction;
        btVector3 normal;
    };
    std::vector<Found> found;

    const Entry* skip = nullptr;  // a character's own capsule

    RayCallback(std::uint32_t m, QueryTriggers t, btVector3 f, btVector3 e) : mask(m), triggers(t), from(f), to(e) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Entry* e = entryOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return e && e != skip && entryMayPass(*e, mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const Entry* e = entryOf(r.m_collisionObject);
        const Part* p = e ? e->partAt(e->kind == Kind::Body ? childIndex(r.m_localShapeInfo) : 0) : nullptr;
        // Returning the present fraction leaves the ray as it was, so a collider that the mask
        // rules out does not hide what stands behind it.
        if (!p || !partPasses(*p, mask, triggers)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        m_collisionObject = r.m_collisionObject;
        if (all) {
            found.push_back({p, r.m_hitFraction, n});
            return m_closestHitFraction;
        }
        // Bullet offers only hits nearer than the nearest so far.
        nearest = {p, r.m_hitFraction, n};
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
    Found nearest{nullptr, 1, {0, 0, 0}};
};

// Used in two ways. Without `self` it filters by mask and trigger setting, like a ray. With `self`
// it is a character's sweep: `matrix` and `direction` must then be set as well, triggers and the
// character's own group are passed through, and the layer table decides the rest.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    std::uint32_t mask;
    QueryTriggers triggers;
    const Entry* self = nullptr;  // a character's own capsule
    const PhysicsSettings* matrix = nullptr;  // a character's layers, when set
    btVector3 direction{0, 0, 0};
    const Part* part = nullptr;
    const Entry* entry = nullptr;
    btVector3 point, normal;

    SweepCallback(std::uint32_t m, QueryTriggers t) : mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Entry* e = entryOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!e || e == self) return false;
        if (self) {
            if (e->kind == Kind::Trigger || (self->group != 0 && e->group == self->group)) return false;
            if (!matrix->layersCollide(self->layer, e->layer)) return false;
            return true;
        }
        return entryMayPass(*e, mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const Entry* e = entryOf(r.m_hitCollisionObject);
        const Part* p = e ? e->partAt(e->kind == Kind::Body ? childIndex(r.m_localShapeInfo) : 0) : nullptr;
        if (!p) return m_closestHitFraction;
        if (!self && !partPasses(*p, mask, triggers)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // A surface the sweep moves away from does not stop it (one it starts against, say).
        if (self && n.dot(direction) >= 0) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        part = p;
        entry = e;
        point = r.m_hitPointLocal;
        normal = n;
        return r.m_hitFraction;
    }
};

// Collects each overlapped collider once, although Bullet reports several points for one. Which
// side of a contact is the probe is not fixed, so it is compared by address before the child index
// of the other side is read.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    std::uint32_t mask;
    QueryTriggers triggers;
    const btCollisionObject* probe;
    std::vector<Collider*> found;
    OverlapCallback(std::uint32_t m, QueryTriggers t, const btCollisionObject* p) : mask(m), triggers(t), probe(p) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Entry* e = entryOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return e && entryMayPass(*e, mask, triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (cp.getDistance() > 0) return 0;
        const bool probeFirst = w0->getCollisionObject() == probe;
        const Entry* e = entryOf(probeFirst ? w1->getCollisionObject() : w0->getCollisionObject());
        if (!e) return 0;
        const Part* p = e->partAt(e->kind == Kind::Body ? (probeFirst ? index1 : index0) : 0);
        if (!p || !partPasses(*p, mask, triggers)) return 0;
        if (std::find(found.begin(), found.end(), p->collider) == found.end()) found.push_back(p->collider);
        return 0;
    }
};

// Shared check for rays and sweeps. The direction may have any length and is made a unit vector,
// so distances are in world units. The negated comparisons also refuse NaN. An infinite distance
// is cut to LongestQuery, so callers must measure with the changed maxDistance.
bool rayInput(const Vec3& direction, float& maxDistance, Vec3& unit) {
    float len = glm::length(direction);
    if (!(len > 1e-8f) || !(maxDistance > 0.0f)) return false;
    unit = direction / len;
    maxDistance = std::min(maxDistance, LongestQuery);
    return true;
}

}  // namespace

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                           std::uint32_t mask, QueryTriggers triggers) {
    Vec3 dir;
    if (!rayInput(direction, maxDistance, dir)) return false;
    impl_->prepare();
    btVector3 from = toBt(origin), to = toBt(origin + dir * maxDistance);
    RayCallback cb(mask, triggers, from, to);
    impl_->world.rayTest(from, to, cb);
    if (!cb.nearest.part) return false;
    const auto& f = cb.nearest;
    // Bullet reports the hit as a fraction of the ray: 0.2 of a ray 50 long is a distance of 10.
    fillHit(hit, *f.part, origin + dir * (maxDistance * f.fraction), toVec(f.normal.normalized()),
            maxDistance * f.fraction);
    return true;
}

int PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, std::span<RaycastHit> out,
                             std::uint32_t mask, QueryTriggers triggers) {
    Vec3 dir;
    if (out.empty() || !rayInput(direction, maxDistance, dir)) return 0;
    impl_->prepare();
    btVector3 from = toBt(origin), to = toBt(origin + dir * maxDistance);
    RayCallback cb(mask, triggers, from, to);
    cb.all = true;
    impl_->world.rayTest(from, to, cb);
    auto nearer = [](const RayCallback::Found& a, const RayCallback::Found& b) { return a.fraction < b.fraction; };
    const std::size_t n = std::min(out.size(), cb.found.size());
    // Only as many hits as fit in `out` are put in order: with eight found and room for three, the
    // caller gets the nearest three, nearest first. A ray through several triangles of one mesh
    // can list that collider more than once.
    std::partial_sort(cb.found.begin(), cb.found.begin() + static_cast<std::ptrdiff_t>(n), cb.found.end(), nearer);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& f = cb.found[i];
        fillHit(out[i], *f.part, origin + dir * (maxDistance * f.fraction), toVec(f.normal.normalized()),
                maxDistance * f.fraction);
    }
    return static_cast<int>(n);
}

bool PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                              RaycastHit& hit, std::uint32_t mask, QueryTriggers triggers) {
    Vec3 dir;
    if (!rayInput(direction, maxDistance, dir) || !(radius > 0.0f)) return false;
    impl_->prepare();
    btSphereShape sphere(radius);
    SweepCallback cb(mask, triggers);
    btTransform from = pose(origin, Quat(1, 0, 0, 0)), to = pose(origin + dir * maxDistance, Quat(1, 0, 0, 0));
    impl_->world.convexSweepTest(&sphere, from, to, cb);
    if (!cb.part) return false;
    fillHit(hit, *cb.part, toVec(cb.point), toVec(cb.normal.normalized()), maxDistance * cb.m_closestHitFraction);
    return true;
}

namespace {
int overlap(btCollisionWorld& world, btCollisionShape& shape, const btTransform& at, std::span<Collider*> out,
            std::uint32_t mask, QueryTriggers triggers) {
    // The probe lives on the stack and is never added to the world, so the query leaves no trace
    // in it. Results are in the order found and not by distance, and those beyond the size of
    // `out` are dropped.
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(at);
    OverlapCallback cb(mask, triggers, &probe);
    world.contactTest(&probe, cb);
    const std::size_t n = std::min(out.size(), cb.found.size());
    std::copy_n(cb.found.begin(), n, out.begin());
    return static_cast<int>(n);
}
}  // namespace

int PhysicsWorld::overlapSphere(const Vec3& center, float radius, std::span<Collider*> out, std::uint32_t mask,
                                QueryTriggers triggers) {
    if (!(radius > 0.0f) || out.empty()) return 0;
    impl_->prepare();
    btSphereShape sphere(radius);
    return overlap(impl_->world, sphere, pose(center, Quat(1, 0, 0, 0)), out, mask, triggers);
}

int PhysicsWorld::overlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                             std::span<Collider*> out, std::uint32_t mask, QueryTriggers triggers) {
    if (out.empty()) return 0;
    impl_->prepare();
    btBoxShape box(toBt(glm::max(glm::abs(halfExtents), Vec3(0.001f))));
    return overlap(impl_->world, box, pose(center, rotation), out, mask, triggers);
}

// ---- characters ----

namespace {

struct Sweep {
    bool hit = false;
    float distance = 0;
    Vec3 point{0.0f}, normal{0.0f};
    const Part* part = nullptr;
    const Entry* entry = nullptr;
};

// Adds up how far a character must move to leave what it overlaps. Dynamic bodies are excluded
// because the character pushes them rather than the reverse. Statics are tested on request, since
// a character's own sweeps already keep it out of them.
struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
    const Entry* self;
    const PhysicsSettings* matrix;
    bool statics;
    Vec3 push{0.0f};
    float deepest = 0;
    PenetrationCallback(const Entry* s, const PhysicsSettings* m, bool withStatics)
        : self(s), matrix(m), statics(withStatics) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Entry* e = entryOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!e || e == self || e->kind == Kind::Trigger || e->dynamic) return false;
        if (!statics && e->kind == Kind::Static) return false;
        if (self->group != 0 && e->group == self->group) return false;
        return matrix->layersCollide(self->layer, e->layer);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        float d = cp.getDistance();
        if (d >= -1e-4f) return 0;
        Vec3 n = toVec(cp.m_normalWorldOnB);
        // The normal points towards the first object of the pair, and Bullet may have exchanged
        // the two. Turning it makes the push lead away from the obstacle in both cases.
        if (w0->getCollisionObject() != self->co.get()) n = -n;
        push += n * (-d);
        deepest = std::min(deepest, d);
        return 0;
    }
};

// A character's sweep: the broadphase's candidates along the way, each met by the exact capsule
// cast where its shape is an upright capsule or a box turned only about the vertical (the
// characters and the whole of a town), by Bullet's general convex cast otherwise. The nearest hit
// that the sweep does not move away from wins, as with Bullet's own sweep.
struct CharacterSweep : btBroadphaseRayCallback {
    SweepCallback& result;
    const btConvexShape* shape;
    btTransform fromT, toT;
    CapsuleCast cast;

    CharacterSweep(SweepCallback& r, const btCapsuleShape& capsule, const Vec3& from, const Vec3& dir, float dist)
        : result(r), shape(&capsule) {
        fromT = pose(from, Quat(1, 0, 0, 0));
        toT = pose(from + dir * dist, Quat(1, 0, 0, 0));
        cast.from = from;
        cast.dir = dir;
        cast.maxDistance = dist;
        // The half height is that of the inner segment; the round ends add the radius beyond it,
        // as in the bounds below.
        cast.halfHeight = capsule.getHalfHeight();
        cast.radius = capsule.getRadius();
        const btVector3 d = toBt(dir);
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = d[i] == 0 ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / d[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0;
        }
        m_lambda_max = dist;
    }

    // Against what the move gathered (each already found to be something it may meet): those
    // whose bounds the swept capsule's bounds reach.
    void run(const std::vector<std::pair<btCollisionObject*, std::pair<btVector3, btVector3>>>& candidates) {
        const btScalar r = cast.radius;
        const btVector3 extent(r, r + cast.halfHeight, r);
        btVector3 lo = fromT.getOrigin(), hi = fromT.getOrigin();
        lo.setMin(toT.getOrigin());
        hi.setMax(toT.getOrigin());
        lo -= extent;
        hi += extent;
        for (const auto& [co, box] : candidates) {
            // A hit at fraction 0 means that the capsule is stopped where it stands, and nothing
            // can be nearer.
            if (result.m_closestHitFraction == btScalar(0)) return;
            if (box.first.x() > hi.x() || box.second.x() < lo.x() || box.first.y() > hi.y() ||
                box.second.y() < lo.y() || box.first.z() > hi.z() || box.second.z() < lo.z())
                continue;
            meet(co);
        }
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (result.m_closestHitFraction == btScalar(0)) return false;
        auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (result.needsCollision(co->getBroadphaseHandle())) meet(co);
        return true;
    }

    void meet(btCollisionObject* co) {
        const btCollisionShape* other = co->getCollisionShape();
        const btTransform& at = co->getWorldTransform();
        const btVector3 up = at.getBasis().getColumn(1);
        // The second column is the object's own y axis in the world. The exact casts work for
        // objects that stand upright, so a tilted box goes to Bullet's general cast instead.
        const bool upright = std::fabs(up.x()) < 1e-5f && std::fabs(up.z()) < 1e-5f && up.y() > 0;
        CapsuleCastHit hit;
        bool exact = false, found = false;
        if (upright && other->getShapeType() == CAPSULE_SHAPE_PROXYTYPE &&
            static_cast<const btCapsuleShape*>(other)->getUpAxis() == 1) {
            const auto* cap = static_cast<const btCapsuleShape*>(other);
            exact = true;
            found = castCapsuleAgainstCapsule(cast, toVec(at.getOrigin()), cap->getHalfHeight(), cap->getRadius(), hit);
        } else if (upright && other->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            const auto* box = static_cast<const btBoxShape*>(other);
            exact = true;
            found = castCapsuleAgainstBox(cast, toVec(at.getOrigin()), toQuat(at.getRotation()),
                                          toVec(box->getHalfExtentsWithMargin()), hit);
        }
        if (!exact) {
            // This path reports through result.addSingleResult, which makes the same tests of
            // distance and direction as the lines below make for the exact casts.
            btCollisionWorld::objectQuerySingle(shape, fromT, toT, co, other, at, result, 0);
            return;
        }
        if (!found) return;
        const btScalar fraction = cast.maxDistance > 0 ? hit.distance / cast.maxDistance : 0;
        if (fraction >= result.m_closestHitFraction) return;
        // A surface the sweep moves away from does not stop it (one it starts against, say).
        if (glm::dot(hit.normal, cast.dir) >= 0.0f) return;
        const Entry* e = entryOf(co);
        const Part* p = e ? e->partAt(0) : nullptr;
        if (!p) return;
        result.m_closestHitFraction = fraction;
        result.part = p;
        result.entry = e;
        result.point = toBt(hit.point);
        result.normal = toBt(hit.normal);
        return;
    }
};

// A character's way out of what it overlaps: the broadphase's candidates round its capsule, an
// upright capsule met exactly, anything else through Bullet's contact test. The pushes add up as
// in the penetration callback.
struct CharacterOverlap : btBroadphaseAabbCallback {
    PenetrationCallback& result;
    btVector3 lo, hi;
    Vec3 centre;
    float halfHeight, radius;

    CharacterOverlap(PenetrationCallback& r, const btCapsuleShape& capsule, const Vec3& at)
        : result(r), centre(at), halfHeight(capsule.getHalfHeight()), radius(capsule.getRadius()) {
        const btVector3 extent(radius, radius + halfHeight, radius);
        lo = toBt(at) - extent;
        hi = toBt(at) + extent;
    }
    void run(btCollisionWorld& world) { world.getBroadphase()->aabbTest(lo, hi, *this); }

    bool process(const btBroadphaseProxy* proxy) override {
        auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (co == result.self->co.get() || !result.needsCollision(co->getBroadphaseHandle())) return true;
        const btCollisionShape* other = co->getCollisionShape();
        const btTransform& at = co->getWorldTransform();
        const btVector3 up = at.getBasis().getColumn(1);
        const bool upright = std::fabs(up.x()) < 1e-5f && std::fabs(up.z()) < 1e-5f && up.y() > 0;
        if (upright && other->getShapeType() == CAPSULE_SHAPE_PROXYTYPE &&
            static_cast<const btCapsuleShape*>(other)->getUpAxis() == 1) {
            const auto* cap = static_cast<const btCapsuleShape*>(other);
            const Vec3 c = toVec(at.getOrigin());
            // Two upright segments: the nearest points are level with each other where their
            // heights overlap, else the nearer ends.
            const float lo1 = centre.y - halfHeight, hi1 = centre.y + halfHeight;
            const float lo2 = c.y - cap->getHalfHeight(), hi2 = c.y + cap->getHalfHeight();
            float y1, y2;
            if (hi1 < lo2) {
                y1 = hi1;
                y2 = lo2;
            } else if (hi2 < lo1) {
                y1 = lo1;
                y2 = hi2;
            } else {
                y1 = y2 = 0.5f * (std::max(lo1, lo2) + std::min(hi1, hi2));
            }
            Vec3 away = Vec3(centre.x, y1, centre.z) - Vec3(c.x, y2, c.z);
            const float dist = glm::length(away);
            // Negative when the two overlap: radii of 0.3 each with the axes 0.5 apart give 0.5 -
            // 0.6 = -0.1, and the push is 0.1 away from the other.
            const float depth = dist - (radius + cap->getRadius());
            if (depth >= -1e-4f) return true;
            // When the axes coincide there is no direction to leave by, so x is chosen to get the
            // two apart at all.
            away = dist > 1e-6f ? away / dist : Vec3(1, 0, 0);
            result.push += away * (-depth);
            result.deepest = std::min(result.deepest, depth);
            return true;
        }
        pending.push_back(co);
        return true;
    }
    std::vector<btCollisionObject*> pending;  // met through Bullet's contact test
};

}  // namespace

// Moves the capsule in order: out of overlaps, up, across, then down, and once more lifted by the
// step offset if something low blocked the way. Work is done on the capsule's centre, and the
// transform is written once at the end. A controller without an entry, for instance a disabled
// one, is simply displaced and reports no contact.
CollisionFlags PhysicsWorld::moveCharacter(CharacterController& c, const Vec3& displacement) {
    Impl& w = *impl_;
    w.flush();
    auto it = w.owner.find(&c);
    Transform& t = c.gameObject().transform();
    if (it == w.owner.end() || it->second->kind != Kind::Character) {
        t.setPosition(t.position() + displacement);
        return {};
    }
    Entry& e = *it->second;
    if (c.height != e.charHeight || c.radius != e.charRadius || c.center != e.charCenter) w.reshapeCharacter(e);
    auto* capsule = static_cast<btCapsuleShape*>(e.shape.get());
    const Quat rot = t.rotation();
    const Vec3 offset = rot * c.center;
    const Vec3 up(0, 1, 0);
    // The gap kept to surfaces. Sweeps look this much further than the wanted distance and stop
    // this much short of a hit, so the next sweep does not begin in contact.
    const float skin = std::max(0.001f, c.skinWidth);
    // The steepest walkable slope as the height of its unit normal: a limit of 45 degrees gives
    // about 0.707. The small allowance keeps a slope of exactly the limit walkable despite
    // rounding.
    const float minWalkY = std::cos(glm::radians(std::clamp(c.slopeLimit, 0.0f, 90.0f))) - 1e-4f;
    const bool wasGrounded = c.grounded_;

    auto place = [&](const Vec3& at) {
        e.co->setWorldTransform(pose(at, Quat(1, 0, 0, 0)));
    };
    // Sweeps look only at moveCandidates and not at the broadphase, so the candidates must be
    // gathered before the first call and must cover everything the move can reach.
    auto sweep = [&](const Vec3& from, const Vec3& dir, float dist) {
        Sweep s;
        SweepCallback cb(AllLayers, QueryTriggers::Ignore);
        cb.self = &e;
        cb.matrix = &w.settings;
        cb.direction = toBt(dir);
        CharacterSweep(cb, *capsule, from, dir, dist).run(w.moveCandidates);
        if (cb.part) {
            s.hit = true;
            s.distance = dist * cb.m_closestHitFraction;
            s.point = toVec(cb.point);
            s.normal = glm::normalize(toVec(cb.normal));
            s.part = cb.part;
            s.entry = cb.entry;
        }
        return s;
    };
    // Read before the move changes the version and after a possible reshape has set the flag. If
    // nothing was teleported, reshaped or rebuilt, the costly test against statics is left out.
    const bool recoverAll = e.recoverAll || t.version() != e.lastVersion || e.staticsSeen != w.staticsMoved;
    // Pushes from several obstacles are added together, which can overshoot or lead into another
    // one, so the result is tested again, up to four times. The capsule is placed at each try
    // because Bullet's contact test uses the object's own pose.
    auto recover = [&](Vec3& at) {
        for (int i = 0; i < 4; ++i) {
            place(at);
            PenetrationCallback cb(&e, &w.settings, recoverAll);
            CharacterOverlap overlap(cb, *capsule, at);
            overlap.run(w.world);
            for (btCollisionObject* other : overlap.pending) w.world.contactPairTest(e.co.get(), other, cb);
            if (cb.deepest >= -1e-4f) break;
            at += cb.push;
        }
    };
    const Vec3 start = t.position() + offset;
    const float startFeet = start.y - std::max(c.height, 2 * c.radius) * 0.5f;
    // Met on its rounded bottom, the edge of a step or a kerb looks like a steep slope: what
    // counts is the surface just past the edge, on the way the character goes.
    auto standsOn = [&](const Sweep& s, const Vec3& at, const Vec3& going) {
        // An edge above the step offset is a wall's top, not a step: no rolling up onto it.
        if (s.point.y > startFeet + c.stepOffset + skin) return false;
        Vec3 along(going.x, 0, going.z);
        if (glm::length(along) < 1e-6f) along = Vec3(at.x - s.point.x, 0, at.z - s.point.z);
        if (glm::length(along) < 1e-6f) return false;
        // A short ray down, starting 0.02 beyond the edge and 0.05 above it and reaching 0.05
        // below. It reads the normal of the flat top that the rounded capsule has not yet reached.
        const Vec3 from = s.point + glm::normalize(along) * 0.02f + up * 0.05f;
        RayCallback cb(AllLayers, QueryTriggers::Ignore, toBt(from), toBt(from - up * 0.1f));
        cb.skip = &e;
        w.world.rayTest(cb.from, cb.to, cb);
        return cb.nearest.part && cb.nearest.normal.normalized().y() >= minWalkY;
    };
    // The move's speed and the shove are divided by this, so a frame with zero delta time falls
    // back to the fixed step.
    const float dt = Time::deltaTime() > 0.0f ? Time::deltaTime() : static_cast<float>(Time::fixedDeltaTime());
    std::vector<ControllerColliderHit> hits;
    const bool listening = static_cast<bool>(c.onControllerColliderHit);
    auto report = [&](const Sweep& s, const Vec3& dir, float len) {
        ControllerColliderHit h;
        h.collider = s.part->collider;
        h.gameObject = &s.part->collider->gameObject();
        h.rigidbody = s.part->collider->attachedRigidbody();
        h.point = s.point;
        h.normal = s.normal;
        h.moveDirection = dir;
        h.moveLength = len;
        if (listening) hits.push_back(h);
        // Shove a dynamic body along at the character's own pace.
        if (s.entry->kind == Kind::Body && s.entry->dynamic && h.rigidbody) {
            Vec3 flat(dir.x, 0, dir.z);
            if (glm::length(flat) > 1e-4f) {
                flat = glm::normalize(flat);
                // Raises the body's speed along the push to the wanted one and never lowers it. A
                // move of 0.1 in 0.02 s is 5 units a second; with pushPower 0.5 the target is 2.5,
                // so a body already doing 1 gains 1.5. Reporting the same hit in both tries
                // therefore does not push twice. syncBodyIn hands the velocity to Bullet.
                float want = (len / dt) * c.pushPower;
                float along = glm::dot(h.rigidbody->velocity, flat);
                if (along < want) h.rigidbody->velocity += flat * (want - along);
            }
        }
    };

    const Vec3 horizontal(displacement.x, 0, displacement.z);
    const float rise = std::max(displacement.y, 0.0f);
    const float fall = std::max(-displacement.y, 0.0f);

    const bool walking = wasGrounded && glm::length(horizontal) > 1e-6f;
    // Out of what moved into it, once: both tries below start from there.
    Vec3 recovered = start;
    recover(recovered);
    // Everything any sweep of this move could reach, gathered from the broadphase once: the
    // capsule's bounds grown by the longest way its sweeps can take together.
    {
        // For a move of 0.1 across and 0.1 down with a step offset of 0.3 and a skin of 0.02 this
        // is 0.1 + 0.1 + 0.6 + 0.16 + 0.01 = 0.97. The step counts twice, for the lift and for the
        // snap downwards. A sweep added to the move must be allowed for here.
        const float reach = glm::length(horizontal) + rise + fall + 2.0f * std::max(0.0f, c.stepOffset) + 8.0f * skin + 0.01f;
        const btScalar r = capsule->getRadius();
        const btVector3 extent(r + reach, r + capsule->getHalfHeight() + reach, r + reach);
        struct Gather : btBroadphaseAabbCallback {
            SweepCallback filter{AllLayers, QueryTriggers::Ignore};
            std::vector<std::pair<btCollisionObject*, std::pair<btVector3, btVector3>>>* out = nullptr;
            bool process(const btBroadphaseProxy* proxy) override {
                auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
                // Layers, triggers and the character's own group are filtered once here, so the
                // sweeps need only compare bounds.
                if (filter.needsCollision(co->getBroadphaseHandle()))
                    out->push_back({co, {proxy->m_aabbMin, proxy->m_aabbMax}});
                return true;
            }
        } gather;
        gather.filter.self = &e;
        gather.filter.matrix = &w.settings;
        gather.out = &w.moveCandidates;
        w.moveCandidates.clear();
        w.world.getBroadphase()->aabbTest(toBt(recovered) - extent, toBt(recovered) + extent, gather);
    }
    const float halfSpan = capsule->getHalfHeight() + capsule->getRadius();
    bool mayStep = false;  // the first try met something that the lifted one might get over
    // One complete try of the move from the recovered place. It resets its results and `hits`, so
    // both tries are independent and `hits` belongs to the one that ran last.
    auto attempt = [&](bool stepping, Vec3& pos, std::uint32_t& flags, bool& landedSteep) {
        pos = recovered;
        flags = 0;
        landedSteep = false;
        hits.clear();
        const float step = (stepping && walking) ? std::max(0.0f, c.stepOffset) : 0.0f;
        // Up: the rise asked for, and the step offset.
        float upWanted = rise + step, upDone = 0;
        if (upWanted > 0) {
            Sweep s = sweep(pos, up, upWanted + skin);
            // With 0.3 wanted and a skin of 0.02 the sweep looks 0.32 ahead; a ceiling hit at 0.25
            // allows a rise of 0.23.
            upDone = s.hit ? std::max(0.0f, s.distance - skin) : upWanted;
            upDone = std::min(upDone, upWanted);
            pos += up * upDone;
            if (s.hit && rise > 0) {
                flags |= CollisionFlags::Above;
                report(s, up, upWanted);
            }
        }
        // The rise asked for comes first, and what is left of the lift counts as step and is taken
        // back on the way down. Rise 0.1 and step 0.3 under a ceiling that allows 0.25 leave 0.15
        // to take back.
        const float stepDone = std::max(0.0f, upDone - rise);
        // Across: slide along what it meets.
        Vec3 remaining = horizontal;
        for (int i = 0; i < 4; ++i) {
            float len = glm::length(remaining);
            if (len < 1e-6f) break;
            Vec3 dir = remaining / len;
            Sweep s = sweep(pos, dir, len + skin);
            if (!s.hit) {
                pos += remaining;
                break;
            }
            float moved = std::max(0.0f, s.distance - skin);
            pos += dir * moved;
            report(s, dir, len);
            Vec3 left = dir * (len - moved);
            Vec3 n = s.normal;
            if (n.y >= minWalkY) {
                // A walkable slope: up along it, as far across as on the flat.
                const float flatBefore = glm::length(Vec3(left.x, 0, left.z));
                // Takes out the part that runs into the slope, then stretches the rest to its
                // former horizontal length. Moving (1, 0, 0) against the normal (-0.6, 0.8, 0)
                // gives (0.64, 0.48, 0), which becomes (1, 0.75, 0), so walking uphill is not
                // slower across the ground.
                left -= n * glm::dot(left, n);
                const float flatAfter = glm::length(Vec3(left.x, 0, left.z));
                if (flatAfter > 1e-6f) left *= flatBefore / flatAfter;
            } else {
                flags |= CollisionFlags::Sides;
                // Something it could step onto: met low, or on a face that is not upright.
                // What it meets on an upright face higher than a step plus its radius, the try
                // lifted by the step would meet at the same place.
                const float feet = pos.y - halfSpan;
                if (s.point.y <= feet + std::max(0.0f, c.stepOffset) + capsule->getRadius() + skin ||
                    std::fabs(n.y) > 1e-3f)
                    mayStep = true;
                // The normal is flattened first, so a leaning wall turns the character sideways
                // without lifting it or pressing it down. What is left of (1, 0, 1) against a wall
                // with normal (-1, 0, 0) is (0, 0, 1).
                Vec3 flat(n.x, 0, n.z);
                if (glm::length(flat) > 1e-4f) {
                    flat = glm::normalize(flat);
                    left -= flat * glm::dot(left, flat);
                }
                left.y = 0;
            }
            // In a corner the slide may turn against the direction asked for. Stopping there
            // prevents trembling between two walls.
            if (glm::dot(left, horizontal) <= 0) break;
            remaining = left;
        }
        // Down: the fall asked for, the step taken back, and on walking ground a snap of one
        // step so that going down stairs or a slope keeps the feet on it.
        const float snap = walking && rise == 0 ? std::max(0.0f, c.stepOffset) : 0.0f;
        float downWanted = fall + stepDone + snap;
        Vec3 downDir(0, -1, 0);
        for (int i = 0; i < 4 && downWanted > 1e-6f; ++i) {
            Sweep s = sweep(pos, downDir, downWanted + skin);
            if (!s.hit) {
                // With nothing below, the snap is left out: a fall of 0.02, a lift of 0.3 and a
                // snap of 0.3 search 0.62 down but move just 0.32. Walking off a ledge thus starts
                // a fall and not a sudden drop by one step.
                pos += downDir * std::max(0.0f, downWanted - (i == 0 ? snap : 0.0f));
                break;
            }
            float moved = std::min(downWanted, std::max(0.0f, s.distance - skin));
            pos += downDir * moved;
            if (s.normal.y >= minWalkY || standsOn(s, pos, horizontal)) {
                flags |= CollisionFlags::Below;
                report(s, downDir, downWanted);
                break;
            }
            // Too steep to stand on: slide down along it.
            landedSteep = true;
            report(s, downDir, downWanted);
            Vec3 left = downDir * (downWanted - moved);
            // What remains of the fall is bent along the slope. A fall of 1 on the normal (0.8,
            // 0.6, 0) becomes (0.48, -0.64, 0), of length 0.8, so steeper faces slide faster.
            left -= s.normal * glm::dot(left, s.normal);
            float len = glm::length(left);
            if (len < 1e-6f) break;
            Sweep along = sweep(pos, left / len, len + skin);
            float m2 = along.hit ? std::max(0.0f, along.distance - skin) : len;
            pos += (left / len) * m2;
            if (along.hit && along.normal.y >= minWalkY) {
                flags |= CollisionFlags::Below;
                break;
            }
            if (along.hit) flags |= CollisionFlags::Sides;
            break;
        }
    };

    Vec3 pos;
    std::uint32_t flags = 0;
    bool steep = false;
    attempt(false, pos, flags, steep);
    // Most moves meet nothing on the way across; one that something it might step onto stops is
    // tried again lifted by the step offset, and kept if it got further without landing on a
    // slope too steep.
    if (walking && c.stepOffset > 0.0f && (flags & CollisionFlags::Sides) && mayStep) {
        std::vector<ControllerColliderHit> flatHits;
        // The second try clears `hits`, so those of the first are kept in case it is the one that
        // stands. Without a listener nothing is recorded and the copy is spared.
        if (listening) flatHits = hits;
        Vec3 lifted;
        std::uint32_t liftedFlags = 0;
        bool liftedSteep = false;
        attempt(true, lifted, liftedFlags, liftedSteep);
        auto across = [&](const Vec3& p) { return glm::length(Vec3(p.x - start.x, 0, p.z - start.z)); };
        const bool ontoSteep = liftedSteep && lifted.y > start.y + 1e-4f;
        // The lifted try must gain more than rounding, or a character pushing at a wall would
        // change between the two results. One that climbed onto a steep face is refused, as it
        // would slide back in the next move.
        if (!ontoSteep && across(lifted) > across(pos) + 1e-4f) {
            pos = lifted;
            flags = liftedFlags;
        } else if (listening) {
            hits = std::move(flatHits);
        }
    }

    place(pos);
    // Queries and other characters moving later in the same frame find this one through its
    // bounds, so they cannot wait for the next step.
    w.world.updateSingleAabb(e.co.get());
    t.setPosition(pos - offset);
    e.lastPos = t.position();
    e.lastRot = t.rotation();
    // Recorded after the transform is written, so neither syncIn nor the next move takes the
    // character's own walking for a teleport.
    e.lastVersion = t.version();
    e.recoverAll = false;
    e.staticsSeen = w.staticsMoved;
    c.flags_ = flags;
    c.grounded_ = (flags & CollisionFlags::Below) != 0;
    // Measured from the place before the recovery, so being pushed out of something counts as
    // movement. It is the way really covered and not the one asked for: walking into a wall gives
    // zero.
    c.velocity_ = (pos - start) / dt;
    if (c.onControllerColliderHit) {
        Engine* eng = c.gameObject().engine();
        // Listeners are called last, when the character and the world agree again, because they
        // may move, destroy or rebuild anything. The entry and the candidates must not be used
        // after this point.
        for (const ControllerColliderHit& h : hits) {
            if (!c.alive()) break;
            if (eng)
                eng->guarded(c, "onControllerColliderHit", [&] { c.onControllerColliderHit(h); });
            else
                c.onControllerColliderHit(h);
        }
    }
    return flags;
}

// ---- debug view ----

void PhysicsWorld::debugLines(std::vector<DebugLine>& out) const {
    struct Drawer : btIDebugDraw {
        std::vector<DebugLine>* out;
        Color color;
        // The colour Bullet passes is ignored in favour of the one chosen for the entry, so that
        // the kind and the state of sleep can be seen at a glance.
        void drawLine(const btVector3& a, const btVector3& b, const btVector3&) override {
            out->push_back({toVec(a), toVec(b), color});
        }
        void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
        void reportErrorWarning(const char*) override {}
        void draw3dText(const btVector3&, const char*) override {}
        void setDebugMode(int) override {}
        int getDebugMode() const override { return DBG_DrawWireframe; }
    } drawer;
    drawer.out = &out;
    // Bullet's drawing calls are not const although they leave the simulation as it is; the only
    // thing changed is the drawer.
    auto& world = const_cast<btDiscreteDynamicsWorld&>(impl_->world);
    world.setDebugDrawer(&drawer);
    for (const auto& ep : impl_->entries) {
        const Entry& e = *ep;
        switch (e.kind) {
            case Kind::Static: drawer.color = Color{0.6f, 0.6f, 0.6f, 1}; break;
            case Kind::Trigger: drawer.color = Color{0.2f, 0.9f, 0.9f, 1}; break;
            case Kind::Body:
                drawer.color = e.kinematic ? Color{0.3f, 0.5f, 1, 1}
                                           : (e.co->isActive() ? Color{0.2f, 1, 0.2f, 1} : Color{0.1f, 0.5f, 0.1f, 1});
                break;
            case Kind::Character: drawer.color = Color{1, 0.8f, 0.2f, 1}; break;
        }
        world.debugDrawObject(e.co->getWorldTransform(), e.shape.get(), btVector3(1, 1, 1));
    }
    // The drawer is a local object, so the world must let go of it before this function returns.
    world.setDebugDrawer(nullptr);
    // Contacts: a short red line along each normal.
    for (const Touch& t : impl_->touching)
        for (int i = 0; i < t.pointCount; ++i) {
            // Drawn from the middle between the two surface points, pointing from B towards A.
            // Trigger overlaps are in the list too and are shown in the same way.
            Vec3 at = (t.points[i].onA + t.points[i].onB) * 0.5f;
            out.push_back({at, at + t.points[i].normalOnB * 0.3f, Color{1, 0.2f, 0.2f, 1}});
        }
}

}  // namespace tg
