/*
 * Keeps a walker on one edge of the path graph: `from_` and `to_` are node indices and `along_` is
 * the distance covered between them. Placing sets the edge, each update spends the frame's
 * distance along it, `chooseNext` picks a new edge at a node, and `pose` turns the result into a
 * position and rotation. A `to_` of -1 means there is nowhere to go, and the walker rests on
 * `from_`. `chooseNext` and `pose` dereference `paths_` unchecked, so they need a successful
 * placement first.
 */
#include "game/traffic/Civilian.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/mission/CivilainHealthManager.h"
#include "game/traffic/WalkPaths.h"

namespace tg::game {

void Civilian::describe(Schema<Civilian>& s) {
    s.field("walkSpeed", &Civilian::walkSpeed).within(0.0, 20.0);
    s.field("runSpeed", &Civilian::runSpeed).within(0.0, 20.0);
    s.field("fleeTime", &Civilian::fleeTime).within(0.0, 3600.0);
    s.field("hearing", &Civilian::hearing).within(0.0, 1000.0);
    s.field("standing", &Civilian::standing);
}

void Civilian::onStart() {
    // If `placeAt` has run before this, choosing a node here would overwrite its node and its
    // seed.
    if (paths_) return;  // placed already
    WalkPaths* paths = engine().findObjectOfType<WalkPaths>();
    if (!paths || paths->nodes.empty()) {
        Log::warn("Civilian: " + gameObject().path() + " has no pavement to walk and stands where it is");
        return;
    }
    const int node = paths->nearest(transform().position());
    // The seed comes from the node alone, so a walker starting on the same node draws the same
    // numbers; the + 1 keeps node 0 from giving a seed of 0.
    placeAt(*paths, node, static_cast<std::uint64_t>(node + 1) * 2654435761ull);
}

void Civilian::placeAt(WalkPaths& paths, int node, std::uint64_t seed) {
    dice_ = StreetDice(seed);
    if (!paths.valid(node)) {
        Log::warn("Civilian: " + gameObject().path() + " put on node " + std::to_string(node) + ", which the town does not have");
        return;
    }
    paths_ = &paths;
    from_ = node;
    // `chooseNext` reads the old `to_` as the node to avoid, so -1 leaves all valid links open for
    // the first choice.
    to_ = -1;
    along_ = 0.0f;
    chooseNext();
    pose();
}

bool Civilian::dead() const {
    const CivilainHealthManager* h = getComponent<CivilainHealthManager>();
    return h && h->dead;
}

// An alarm within hearing restarts the full `fleeTime` instead of adding to it, and clears
// `standing`, so they walk on afterwards.
void Civilian::alarm(const Vec3& where) {
    if (dead() || glm::distance(where, transform().position()) > hearing) return;
    standing = false;
    fleeLeft_ = fleeTime;
    threat_ = where;
    WalkPaths* paths = paths_.get();
    if (!paths || to_ < 0) return;
    // The way back leads further from it: turn round at once.
    const Vec3 behind = paths->nodes[static_cast<std::size_t>(from_)].position;
    const Vec3 ahead = paths->nodes[static_cast<std::size_t>(to_)].position;
    if (glm::distance(ahead, where) < glm::distance(behind, where)) {
        const float len = glm::distance(paths->nodes[static_cast<std::size_t>(from_)].position, ahead);
        std::swap(from_, to_);
        // The same spot measured from the other end: 3 m along a 10 m edge becomes 7 m, so turning
        // round causes no jump.
        along_ = len - along_;
    }
}

// Picks where to go from `from_`: away from the threat while fleeing, else any way on but back.
void Civilian::chooseNext() {
    WalkPaths& paths = *paths_;
    const std::vector<int>& links = paths.nodes[static_cast<std::size_t>(from_)].links;
    std::vector<int> ways;
    for (int l : links)
        if (paths.valid(l) && l != to_) ways.push_back(l);
    if (ways.empty()) {
        for (int l : links)
            if (paths.valid(l)) ways.push_back(l);
    }
    if (ways.empty()) {
        to_ = -1;
        return;
    }
    if (fleeing()) {
        int best = ways.front();
        float bestDist = -1.0f;
        for (int w : ways) {
            const float d = glm::distance(paths.nodes[static_cast<std::size_t>(w)].position, threat_);
            if (d > bestDist) {
                bestDist = d;
                best = w;
            }
        }
        to_ = best;
    } else {
        to_ = ways[static_cast<std::size_t>(dice_.below(0, static_cast<int>(ways.size())))];
    }
}

void Civilian::showPace(Animator* anim) {
    if (!anim) return;
    anim->setFloatAt(speedPlace_.in(*anim)[0], std::isfinite(pace_) ? pace_ : 0.0f);
}

void Civilian::onUpdate() {
    const float dt = Time::deltaTime();
    Animator* anim = getComponent<Animator>();
    const CivilainHealthManager* health = getComponent<CivilainHealthManager>();
    if (health && health->dead) {
        pace_ = 0.0f;
        showPace(anim);
        return;
    }
    // Runs before the early return below, so the time to flee also passes while a blow holds them
    // still.
    fleeLeft_ = std::max(0.0f, fleeLeft_ - dt);
    WalkPaths* paths = paths_.get();
    // Someone struck by an attacker freezes where they stand.
    const bool struck = health && health->health < health->maxHealth();
    if (!paths || to_ < 0 || dt <= 0.0f || struck || (standing && !fleeing())) {
        pace_ = 0.0f;
        showPace(anim);
        return;
    }
    pace_ = fleeing() ? runSpeed : walkSpeed;
    float step = pace_ * dt;
    // Distance left over at a node is carried on: with a step of 0.3 m and 0.1 m left of the edge,
    // 0.2 m goes into the next. The cap of eight rounds ends the loop even on edges of zero
    // length, which use up none of the step.
    for (int guard = 0; guard < 8 && step > 0.0f && to_ >= 0; ++guard) {
        const float len = glm::distance(paths->nodes[static_cast<std::size_t>(from_)].position,
                                        paths->nodes[static_cast<std::size_t>(to_)].position);
        if (along_ + step < len) {
            along_ += step;
            break;
        }
        step -= len - along_;
        // At the node: on to the next.
        const int arrived = to_;
        to_ = from_;  // the way back, which chooseNext avoids
        from_ = arrived;
        along_ = 0.0f;
        chooseNext();
    }
    pose();
    showPace(anim);
}

void Civilian::pose() {
    WalkPaths& paths = *paths_;
    const Vec3 a = paths.nodes[static_cast<std::size_t>(from_)].position;
    if (to_ < 0) {
        transform().setPosition(a);
        return;
    }
    const Vec3 b = paths.nodes[static_cast<std::size_t>(to_)].position;
    const float len = glm::distance(a, b);
    const Vec3 dir = len > 1e-4f ? (b - a) / len : Vec3(0, 0, 1);
    transform().setPosition(a + dir * along_);
    const Vec3 flat(dir.x, 0.0f, dir.z);
    // A vertical edge has no ground direction to normalise, so the last rotation stays.
    if (glm::length(flat) > 1e-4f) transform().setRotation(facing_.along(flat));
}

std::string Civilian::dumpText() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s pace %.2f",
                  dead() ? "dead" : fleeing() ? "fleeing" : standing ? "standing" : "walking", pace_);
    return buf;
}

}  // namespace tg::game
