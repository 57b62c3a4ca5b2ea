#include "game/traffic/StreetLife.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "game/state/PrefKeys.h"
#include "game/characters/CharacterHealth.h"
#include "game/characters/Gun.h"
#include "game/mission/Explosion.h"
#include "game/mission/CivilainHealthManager.h"
#include "game/traffic/Civilian.h"
#include "game/traffic/CivilianAttacker.h"
#include "game/traffic/LaneNetwork.h"
#include "game/traffic/WalkPaths.h"
#include "game/traffic/TrafficCar.h"

namespace tg::game {

void StreetLife::describe(Schema<StreetLife>& s) {
    s.field("carTemplates", &StreetLife::carTemplates);
    s.field("carsPerLevel", &StreetLife::carsPerLevel);
    s.field("levelStarts", &StreetLife::levelStarts);
    s.field("fightReach", &StreetLife::fightReach);
    s.field("cordonFrom", &StreetLife::cordonFrom).within(0.0, 1000.0);
    s.field("cordonWidth", &StreetLife::cordonWidth).within(0.0, 1000.0);
    s.field("reach", &StreetLife::reach).within(0.0, 1000.0);
    s.field("keepAway", &StreetLife::keepAway).within(0.0, 1000.0);
    s.field("civilian", &StreetLife::civilian);
    s.field("civiliansPerLevel", &StreetLife::civiliansPerLevel);
    s.field("peopleReach", &StreetLife::peopleReach).within(0.0, 1000.0);
    s.field("attacker", &StreetLife::attacker);
    s.field("attackersPerLevel", &StreetLife::attackersPerLevel);
    s.field("levelRoots", &StreetLife::levelRoots);
    s.field("attackerHealth", &StreetLife::attackerHealth).within(1.0, 100000.0);
}

void StreetLife::onStart() {
    const int level = get(keys::Level);
    const bool known = level >= 0 && static_cast<std::size_t>(level) < levelStarts.size() && levelStarts[static_cast<std::size_t>(level)];
    if (!known) {
        Log::warn("StreetLife: level " + std::to_string(level) + " has no start in this scene (it has " +
                  std::to_string(levelStarts.size()) + "); the streets stay empty");
        return;
    }
    const Transform& t = levelStarts[static_cast<std::size_t>(level)]->transform();
    populate(level, t.position(), t.forward());
}

static int countFor(const std::vector<int>& perLevel, int level) {
    return level >= 0 && static_cast<std::size_t>(level) < perLevel.size() ? std::max(0, perLevel[static_cast<std::size_t>(level)]) : 0;
}

void StreetLife::populate(int level, const Vec3& start, const Vec3& forward) {
    // The same streets for the same level every time, whatever the fight draws.
    dice_ = StreetDice(0x5EED0000ull + static_cast<std::uint64_t>(level + 1) * 7919ull);
    const int carCount = countFor(carsPerLevel, level);
    if (carCount > 0) {
        LaneNetwork* lanes = engine().findObjectOfType<LaneNetwork>();
        if (!lanes || lanes->lanes.empty()) Log::warn("StreetLife: the town has no lanes for its traffic");
        else if (carTemplates.empty()) Log::warn("StreetLife: no car to copy for the traffic");
        else {
            const bool known = level >= 0 && static_cast<std::size_t>(level) < fightReach.size();
            const float to = known ? fightReach[static_cast<std::size_t>(level)] : 0.0f;
            const std::vector<int> closed = to > cordonFrom ? closedLanes(*lanes, start + forward * cordonFrom, start + forward * to)
                                                            : std::vector<int>{};
            placeCars(carCount, start, *lanes, closed);
        }
    }
    const int peopleCount = countFor(civiliansPerLevel, level);
    if (peopleCount > 0) {
        WalkPaths* paths = engine().findObjectOfType<WalkPaths>();
        if (!paths || paths->nodes.empty()) Log::warn("StreetLife: the town has no pavements for its people");
        else if (!civilian) Log::warn("StreetLife: no civilian to copy for the pavements");
        else {
            const int attackerCount = std::min(peopleCount, countFor(attackersPerLevel, level));
            placePeople(peopleCount, attackerCount, start, start + forward * 15.0f, *paths);
            if (attackerCount > 0) placeAttackers(attackerCount, level, start, *paths);
        }
    }
}

void StreetLife::placeAttackers(int count, int level, const Vec3& start, WalkPaths& paths) {
    GameObject* root = level >= 0 && static_cast<std::size_t>(level) < levelRoots.size() ? levelRoots[static_cast<std::size_t>(level)].get() : nullptr;
    if (!attacker || !root) {
        Log::warn("StreetLife: level " + std::to_string(level) + " wants attackers but has no " + (attacker ? "level root" : "attacker") +
                  " to put them under");
        return;
    }
    for (int a = 0; a < count && !people_.empty(); ++a) {
        // A few nodes along the pavement from the person it goes for, away from the soldier.
        const Vec3 victim = people_[static_cast<std::size_t>(a) % people_.size()]->transform().position();
        int best = -1;
        float bestScore = -1e9f;
        for (std::size_t i = 0; i < paths.nodes.size(); ++i) {
            const Vec3& p = paths.nodes[i].position;
            const float fromVictim = glm::distance(p, victim);
            if (fromVictim < 8.0f || fromVictim > 16.0f) continue;
            const float score = glm::distance(p, start);
            if (score > bestScore) {
                bestScore = score;
                best = static_cast<int>(i);
            }
        }
        const Vec3 at = best >= 0 ? paths.nodes[static_cast<std::size_t>(best)].position : victim + Vec3(10, 0, 0);
        GameObject& enemy = engine().spawn(*attacker, at, lookRotation(glm::normalize(Vec3(victim.x - at.x, 0, victim.z - at.z) + Vec3(0, 0, 1e-4f))), root);
        enemy.name = "Attacker " + std::to_string(a + 1);
        // Its death is none of the level's kills.
        enemy.tag = "activeEnemy";
        // It goes at people with its fists: its guns are left behind.
        std::vector<GameObject*> open{&enemy};
        while (!open.empty()) {
            GameObject* o = open.back();
            open.pop_back();
            if (Gun* gun = o->getComponent<Gun>()) {
                gun->Clip = gun->ClipSize = 0;  // empty, and no reload fills it
                o->setActive(false);
            }
            for (GameObject* c : o->children()) open.push_back(c);
        }
        // A street thug, not a fighter: a couple of shots bring him down.
        if (CharacterHealth* h = enemy.getComponent<CharacterHealth>()) h->Health = h->MaxHealth = attackerHealth;
        CivilianAttacker& behaviour = enemy.addComponent<CivilianAttacker>();
        behaviour.Hand = CivilianAttacker::makeHand(enemy);
        if (CivilainHealthManager* h = people_[static_cast<std::size_t>(a) % people_.size()]->getComponent<CivilainHealthManager>())
            behaviour.goFor(*h);
        enemy.setActive(true);
        attackers_.emplace_back(&enemy);
    }
}

void StreetLife::placePeople(int count, int victims, const Vec3& start, const Vec3& ahead, WalkPaths& paths) {
    std::vector<int> near;
    for (std::size_t i = 0; i < paths.nodes.size(); ++i) {
        const float d = glm::distance(paths.nodes[i].position, start);
        if (d <= peopleReach && d >= 6.0f) near.push_back(static_cast<int>(i));
    }
    if (near.empty()) {
        Log::warn("StreetLife: no pavement within " + std::to_string(static_cast<int>(peopleReach)) + " m of the level's start");
        return;
    }
    // Spread out: each on a node of its own while there are nodes enough.
    std::vector<int> used;
    // The attackers' people first, nearest the ground ahead.
    std::vector<int> byAhead = near;
    std::sort(byAhead.begin(), byAhead.end(), [&](int a, int b) {
        return glm::distance(paths.nodes[static_cast<std::size_t>(a)].position, ahead) <
               glm::distance(paths.nodes[static_cast<std::size_t>(b)].position, ahead);
    });
    for (int c = 0; c < count; ++c) {
        int node = c < victims && static_cast<std::size_t>(c) < byAhead.size()
                       ? byAhead[static_cast<std::size_t>(c)]
                       : near[static_cast<std::size_t>(dice_.below(0, static_cast<int>(near.size())))];
        for (int attempt = 0; attempt < 20 && std::find(used.begin(), used.end(), node) != used.end(); ++attempt)
            node = near[static_cast<std::size_t>(dice_.below(0, static_cast<int>(near.size())))];
        used.push_back(node);
        GameObject& person = engine().spawn(*civilian, paths.nodes[static_cast<std::size_t>(node)].position,
                                            Quat(1, 0, 0, 0), &gameObject());
        person.name = "Civilian " + std::to_string(c + 1);
        person.setActive(true);
        if (Civilian* walker = person.getComponent<Civilian>()) {
            walker->placeAt(paths, node, dice_.next());
            // An attacker's victim stands waiting on the pavement ahead.
            walker->standing = c < victims;
        }
        people_.emplace_back(&person);
    }
}

void StreetLife::onUpdate() { listen(); }

// Shots are counted by each gun and blasts live a moment: what is new since the last frame was
// fired or went off in this one.
void StreetLife::listen() {
    if (people_.empty()) return;
    // The guns come in scene order, which seldom changes, and the list keeps the order they
    // were first seen in: the entry after the last one matched is nearly always the next gun's.
    std::size_t next = 0;
    for (Gun* gun : engine().liveComponents<Gun>()) {
        // Matched by handle: resolving every kept reference for every gun cost more than the
        // rest of a big fight's logic.
        const Handle h = gun->handle();
        auto it = next < guns_.size() && guns_[next].first.handle() == h
                      ? guns_.begin() + static_cast<std::ptrdiff_t>(next)
                      : std::find_if(guns_.begin(), guns_.end(), [&](const auto& g) { return g.first.handle() == h; });
        next = static_cast<std::size_t>(it - guns_.begin()) + 1;
        if (it == guns_.end()) {
            guns_.emplace_back(gun, gun->shotsFired());
            continue;
        }
        if (gun->shotsFired() != it->second) {
            it->second = gun->shotsFired();
            alarm(gun->muzzlePosition());
        }
    }
    for (Explosion* blast : engine().liveComponents<Explosion>()) {
        const Handle h = blast->handle();
        if (std::find_if(blasts_.begin(), blasts_.end(), [&](const Ref<Explosion>& b) { return b.handle() == h; }) != blasts_.end())
            continue;
        blasts_.emplace_back(blast);
        alarm(blast->transform().position());
    }
    // A kept reference names the gun or blast it was made from, so it is empty exactly when its
    // handle no longer resolves: the cast each reading does is not needed.
    std::erase_if(blasts_, [](const Ref<Explosion>& b) { return !Object::resolve(b.handle()); });
    std::erase_if(guns_, [](const auto& g) { return !Object::resolve(g.first.handle()); });
}

void StreetLife::alarm(const Vec3& where) {
    for (const Ref<GameObject>& p : people_)
        if (GameObject* person = p.get(); person && person->activeInHierarchy())
            if (Civilian* walker = person->getComponent<Civilian>()) walker->alarm(where);
}

static float segmentDistance(Vec3 p, Vec3 a, Vec3 b) {
    p.y = a.y = b.y = 0.0f;
    const Vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 1e-6f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::distance(p, a + ab * t);
}

// The lanes that pass within the cordon's width of the fight's line from `from` to `to`.
std::vector<int> StreetLife::closedLanes(const LaneNetwork& net, const Vec3& from, const Vec3& to) const {
    std::vector<int> out;
    for (std::size_t i = 0; i < net.lanes.size(); ++i) {
        const Lane& l = net.lanes[i];
        // Near enough by sampling the lane every metre against the fight's line.
        const float len = l.length();
        bool near = false;
        for (float s = 0.0f; s <= len + 0.5f && !near; s += 1.0f)
            near = segmentDistance(l.start + l.direction() * std::min(s, len), from, to) < cordonWidth;
        if (near) out.push_back(static_cast<int>(i));
    }
    return out;
}

void StreetLife::placeCars(int count, const Vec3& start, LaneNetwork& net, const std::vector<int>& closed) {
    // The lanes that come within reach of the start.
    std::vector<int> near;
    for (std::size_t i = 0; i < net.lanes.size(); ++i) {
        const Lane& l = net.lanes[i];
        const float len = l.length();
        const float s = std::clamp(glm::dot(start - l.start, l.direction()), 0.0f, len);
        if (glm::distance(l.start + l.direction() * s, start) <= reach &&
            std::find(closed.begin(), closed.end(), static_cast<int>(i)) == closed.end())
            near.push_back(static_cast<int>(i));
    }
    if (near.empty()) {
        Log::warn("StreetLife: no lane within " + std::to_string(static_cast<int>(reach)) + " m of the level's start");
        return;
    }
    // The first car comes down the street the level starts on, towards the soldier.
    float startAlong = 0.0f;
    const int startLane = net.nearest(start, &startAlong);
    const float approach = startAlong - (keepAway + 12.0f);
    std::vector<Vec3> taken;
    for (int c = 0; c < count; ++c) {
        for (int attempt = 0; attempt < 60; ++attempt) {
            const bool oncoming = c == 0 && attempt == 0 && approach >= 0.0f &&
                                  std::find(closed.begin(), closed.end(), startLane) == closed.end();
            const int lane = oncoming ? startLane : near[static_cast<std::size_t>(dice_.below(0, static_cast<int>(near.size())))];
            const Lane& l = net.lanes[static_cast<std::size_t>(lane)];
            const float along = oncoming ? approach : dice_.range(0.0f, l.length());
            const Vec3 at = l.start + l.direction() * along;
            if (glm::distance(at, start) < keepAway || glm::distance(at, start) > reach) continue;
            bool clear = true;
            for (const Vec3& t : taken) clear = clear && glm::distance(t, at) > 12.0f;
            if (!clear) continue;
            GameObject* original = carTemplates[static_cast<std::size_t>(c) % carTemplates.size()].get();
            if (!original) break;
            GameObject& car = engine().spawn(*original, at, lookRotation(l.direction()), &gameObject());
            car.name = "Car " + std::to_string(c + 1);
            car.setActive(true);
            if (TrafficCar* tc = car.getComponent<TrafficCar>()) {
                tc->avoid = closed;
                tc->placeOnLane(net, lane, along, dice_.next());
            }
            taken.push_back(at);
            cars_.emplace_back(&car);
            break;
        }
    }
    if (static_cast<int>(cars_.size()) < count)
        Log::warn("StreetLife: room for " + std::to_string(cars_.size()) + " of " + std::to_string(count) + " cars");
}

}  // namespace tg::game
