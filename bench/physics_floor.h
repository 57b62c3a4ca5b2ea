// The floor the engine's physics is measured against: the same yard, characters and rays
// written directly on Bullet, with nothing of the engine in between. Each character takes the
// same passes as CharacterController::move (out of any overlap with other movers, across with up
// to four slides, down; when something stops it, again lifted by the step offset) through the
// same kind of convex sweeps, and casts one 60 m ray.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

namespace floor_bench {

// Deterministic directions, so that both programs walk the same paths.
inline float pseudoAngle(unsigned i) {
    // Unsigned multiplication wraps by definition, so the result is the same on every run. Index 0
    // gives 0, index 1 gives 5.619.
    unsigned x = i * 2654435761u;
    x ^= x >> 13;
    // The remainder is at most 6282, giving an angle from 0 to 6.282 radians, just short of a full
    // turn.
    return static_cast<float>(x % 6283u) / 1000.0f;
}

// Measured to the middle of the walls; they are 0.5 m thick, so their inner faces stand at 19.75.
constexpr float YardHalf = 20.0f;
constexpr float WallHeight = 3.0f;
constexpr float Radius = 0.4f;
constexpr float Height = 1.8f;
constexpr float StepOffset = 0.3f;
// The gap a capsule keeps from what it meets: sweeps look this much further and stop this much
// short.
constexpr float Skin = 0.02f;
constexpr float Speed = 3.0f;
constexpr float RayLength = 60.0f;
constexpr int Characters = 100;

class RawYard {
public:
    RawYard() : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
        world_.setGravity(btVector3(0, -9.81f, 0));
        addStatic(ground_, btVector3(0, -0.5f, 0));
        addStatic(wallX_, btVector3(YardHalf, WallHeight / 2, 0));
        addStatic(wallX_, btVector3(-YardHalf, WallHeight / 2, 0));
        addStatic(wallZ_, btVector3(0, WallHeight / 2, YardHalf));
        addStatic(wallZ_, btVector3(0, WallHeight / 2, -YardHalf));
        for (int i = 0; i < Characters; ++i) {
            auto w = std::make_unique<Walker>();
            float a = pseudoAngle(static_cast<unsigned>(i));
            w->dir = btVector3(std::cos(a), 0, std::sin(a));
            // pos is the middle of the capsule, not the feet as in the engine's transform, hence
            // the added half height.
            w->pos = btVector3(-13.5f + 3.0f * static_cast<float>(i % 10), Height / 2 + Skin,
                               -13.5f + 3.0f * static_cast<float>(i / 10));
            w->co.setCollisionShape(&capsule_);
            // Kinematic, so the world's step never moves a character; only move() does.
            w->co.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
            w->co.setActivationState(DISABLE_DEACTIVATION);
            w->co.setWorldTransform(btTransform(btQuaternion::getIdentity(), w->pos));
            // Characters make no broadphase pairs of their own; their sweeps find what they meet.
            world_.addCollisionObject(&w->co, 2, 0);
            walkers_.push_back(std::move(w));
        }
    }

    ~RawYard() {
        // The walkers, statics and shapes are destroyed before world_, so the world has to let go
        // of its objects while they still exist.
        for (auto& w : walkers_) world_.removeCollisionObject(&w->co);
        for (auto& s : statics_) world_.removeCollisionObject(s.get());
    }

    // One fixed step: every character walks and casts its ray, then the world steps.
    int step(float dt) {
        int hits = 0;
        for (std::size_t i = 0; i < walkers_.size(); ++i) {
            Walker& w = *walkers_[i];
            w.fall = w.grounded ? -1.0f : w.fall - 9.81f * dt;
            bool sides = move(w, w.dir * (Speed * dt) + btVector3(0, w.fall * dt, 0));
            if (sides) {
                // Must stay the same formula as in EngineYard::step, including the shared turn
                // count, or the two crowds drift onto different paths.
                float a = std::atan2(w.dir.z(), w.dir.x()) + 1.57f + pseudoAngle(static_cast<unsigned>(i) + turns_++) / 4;
                w.dir = btVector3(std::cos(a), 0, std::sin(a));
            }
            btVector3 from = w.pos + btVector3(0, 0.5f, 0);
            btVector3 to = from + w.dir * RayLength;
            Ray ray(from, to);
            world_.rayTest(from, to, ray);
            if (ray.hasHit()) ++hits;
        }
        // Zero substeps: one step of exactly dt.
        world_.stepSimulation(dt, 0, dt);
        return hits;
    }

    // Gives the capsule's middle, 0.9 above the feet. The index is not checked.
    btVector3 position(int i) const { return walkers_[static_cast<std::size_t>(i)]->pos; }

private:
    struct Walker {
        // Held by value while the world keeps its address; walkers_ stores pointers, so growing
        // the vector does not move it.
        btCollisionObject co;
        btVector3 pos, dir;
        float fall = 0;
        bool grounded = false;
    };

    // Rays meet the characters too, as game rays (a shot, a look) do.
    struct Ray : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        // Replaces the group and mask test. Characters are added with a mask of 0, so the default
        // test would let rays pass through them.
        bool needsCollision(btBroadphaseProxy*) const override { return true; }
    };

    struct Sweep : btCollisionWorld::ClosestConvexResultCallback {
        const btCollisionObject* self;
        btVector3 direction;
        Sweep(const btCollisionObject* s, const btVector3& from, const btVector3& to)
            : ClosestConvexResultCallback(from, to), self(s), direction((to - from).normalized()) {}
        // Accepts everything but the swept character itself, whatever the masks, so that other
        // characters block it too.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return static_cast<btCollisionObject*>(proxy->m_clientObject) != self;
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            // Skips surfaces the capsule moves along or away from; returning the current fraction
            // leaves the search as it was. Moving along +x, a wall with normal (-1, 0, 0) counts,
            // while the floor with normal (0, 1, 0) gives 0 and does not. Nothing in the yard is
            // rotated, so local and world normals agree.
            if (r.m_hitNormalLocal.dot(direction) >= 0) return m_closestHitFraction;
            return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
        }
    };

    // Out of overlaps with other movers (nothing static moves in the yard, so only they can).
    struct Penetration : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* self;
        btVector3 push{0, 0, 0};
        // The most negative distance found; it stays 0 when nothing overlaps.
        float deepest = 0;
        explicit Penetration(const btCollisionObject* s) : self(s) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            return o != self && !o->isStaticObject();
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            float d = cp.getDistance();
            // Touching, or overlapping by no more than 0.1 mm, is not worth a push.
            if (d >= -1e-4f) return 0;
            // Bullet's normal points from the second object towards the first, so it is turned
            // round when this character is the second.
            btVector3 n = w0->getCollisionObject() == self ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
            push += n * -d;
            deepest = std::min(deepest, d);
            return 0;
        }
    };

    void addStatic(btBoxShape& shape, const btVector3& at) {
        auto co = std::make_unique<btCollisionObject>();
        co->setCollisionShape(&shape);
        co->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        // Statics are group 1 with mask 2 and characters group 2 with mask 0, so the broadphase
        // pairs nothing in the yard and the world's step has no contacts to solve.
        world_.addCollisionObject(co.get(), 1, 2);
        co->setActivationState(ISLAND_SLEEPING);
        statics_.push_back(std::move(co));
    }

    // How far the capsule at `from` goes along `dir` (unit) before meeting something, at most `len`.
    float sweep(Walker& w, const btVector3& from, const btVector3& dir, float len, btVector3& normal) {
        // The length must be above zero, as Sweep normalizes the difference; callers ensure this
        // by adding Skin.
        btVector3 to = from + dir * len;
        Sweep cb(&w.co, from, to);
        world_.convexSweepTest(&capsule_, btTransform(btQuaternion::getIdentity(), from),
                               btTransform(btQuaternion::getIdentity(), to), cb);
        // Negative means the way is free, and normal is then left untouched.
        if (!cb.hasHit()) return -1;
        normal = cb.m_hitNormalWorld.normalized();
        return len * cb.m_closestHitFraction;
    }

    // One try at the move from `start`: up (rise and, when `stepping`, the step offset), across
    // with up to four slides, down (fall, the step back, a step's snap while walking).
    bool attempt(Walker& w, const btVector3& start, const btVector3& disp, bool stepping, btVector3& pos,
                 bool& sides, bool& grounded, bool& steep) {
        const btVector3 up(0, 1, 0);
        // The cosine of 45 degrees, about 0.707: a surface whose normal has at least this y can be
        // walked on.
        const float minWalkY = std::cos(0.785398f);
        pos = start;
        btVector3 horizontal(disp.x(), 0, disp.z());
        float rise = std::max(disp.y(), 0.0f), fall = std::max(-disp.y(), 0.0f);
        // Reads the grounded state of the previous step. Nothing in here changes the walker, so
        // move() can try twice from the same start.
        bool walking = w.grounded && horizontal.length2() > 1e-12f;
        float step = (stepping && walking) ? StepOffset : 0.0f;
        btVector3 n;
        float upDone = 0, upWanted = rise + step;
        if (upWanted > 0) {
            float d = sweep(w, pos, up, upWanted + Skin, n);
            // Under a ceiling met at 0.2 with 0.3 wanted, the capsule rises 0.18.
            upDone = d < 0 ? upWanted : std::min(upWanted, std::max(0.0f, d - Skin));
            pos += up * upDone;
        }
        // Only the lift beyond the wanted rise is owed back on the way down.
        float stepDone = std::max(0.0f, upDone - rise);
        sides = false;
        btVector3 remaining = horizontal;
        for (int i = 0; i < 4; ++i) {
            float len = remaining.length();
            if (len < 1e-6f) break;
            btVector3 dir = remaining / len;
            float d = sweep(w, pos, dir, len + Skin, n);
            if (d < 0) {
                pos += remaining;
                break;
            }
            // With 0.06 to go and a wall met at 0.05, it moves 0.03 and the other 0.03 is left for
            // the slide.
            float moved = std::max(0.0f, d - Skin);
            pos += dir * moved;
            btVector3 left = dir * (len - moved);
            // On walkable ground the rest follows the slope and is stretched back to its
            // horizontal length, so climbing costs no speed. On a 30 degree rise, 0.03 across
            // becomes 0.0225 across and 0.013 up, then 0.03 and 0.0173.
            if (n.y() >= minWalkY) {
                float before = btVector3(left.x(), 0, left.z()).length();
                left -= n * left.dot(n);
                float after = btVector3(left.x(), 0, left.z()).length();
                if (after > 1e-6f) left *= before / after;
            } else {
                sides = true;
                // Flattening the normal keeps the slide level, so a steep face cannot be climbed.
                // Against a wall facing -x, a rest of (0.03, 0, 0.04) becomes (0, 0, 0.04).
                btVector3 flat(n.x(), 0, n.z());
                if (flat.length2() > 1e-8f) {
                    flat.normalize();
                    left -= flat * left.dot(flat);
                }
                left.setY(0);
            }
            // Ends the slides once the rest no longer leads in the wanted direction, as in a
            // corner or head-on against a wall.
            if (left.dot(horizontal) <= 0) break;
            remaining = left;
        }
        // Reaches down a further step height while walking, so the character follows a step or
        // slope down instead of leaving the ground.
        float snap = (walking && rise == 0) ? StepOffset : 0.0f;
        float downWanted = fall + stepDone + snap;
        grounded = false;
        steep = false;
        if (downWanted > 1e-6f) {
            float d = sweep(w, pos, -up, downWanted + Skin, n);
            if (d < 0) {
                // Nothing within reach: the snap is taken off again, so it drops only by the fall
                // and the lift owed.
                pos -= up * std::max(0.0f, downWanted - snap);
            } else {
                pos -= up * std::min(downWanted, std::max(0.0f, d - Skin));
                grounded = n.y() >= minWalkY;
                steep = !grounded;
            }
        }
        return sides;
    }

    bool move(Walker& w, const btVector3& disp) {
        btVector3 start = w.pos;
        for (int i = 0; i < 4; ++i) {
            // contactTest works from the object's own transform, so each pushed start has to be
            // written to it first.
            w.co.setWorldTransform(btTransform(btQuaternion::getIdentity(), start));
            Penetration cb(&w.co);
            world_.contactTest(&w.co, cb);
            if (cb.deepest >= -1e-4f) break;
            start += cb.push;
        }
        btVector3 pos;
        bool sides, grounded, steep;
        attempt(w, start, disp, false, pos, sides, grounded, steep);
        // A lifted try is made only for a walker that was on the ground, is moving across and was
        // stopped from the side.
        if (sides && w.grounded && btVector3(disp.x(), 0, disp.z()).length2() > 1e-12f) {
            btVector3 lifted;
            bool s2, g2, st2;
            attempt(w, start, disp, true, lifted, s2, g2, st2);
            auto across = [&](const btVector3& p) { return btVector3(p.x() - start.x(), 0, p.z() - start.z()).length(); };
            // The lifted result has to gain more than 0.1 mm across, and is refused if it ends
            // higher up on a surface too steep to stand on.
            if (!(st2 && lifted.y() > start.y() + 1e-4f) && across(lifted) > across(pos) + 1e-4f) {
                pos = lifted;
                sides = s2;
                grounded = g2;
            }
        }
        // Stored only after both tries, because attempt() reads the old value.
        w.grounded = grounded;
        w.co.setWorldTransform(btTransform(btQuaternion::getIdentity(), pos));
        // Refreshes the bounds at once, so that rays and the characters moved later in this step
        // find this one where it now stands.
        world_.updateSingleAabb(&w.co);
        w.pos = pos;
        return sides;
    }

    // The order of these members matters: world_ is built from the addresses of the four above it.
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;
    btBoxShape ground_{btVector3(YardHalf + 1, 0.5f, YardHalf + 1)};
    btBoxShape wallX_{btVector3(0.25f, WallHeight / 2, YardHalf)};
    btBoxShape wallZ_{btVector3(YardHalf, WallHeight / 2, 0.25f)};
    // Bullet's capsule height is the distance between the two sphere centres: 1.8 less two radii
    // of 0.4 leaves 1.0.
    btCapsuleShape capsule_{Radius, Height - 2 * Radius};
    std::vector<std::unique_ptr<btCollisionObject>> statics_;
    std::vector<std::unique_ptr<Walker>> walkers_;
    unsigned turns_ = 0;
};

}  // namespace floor_bench
