/*
 * Drives a car by distance: each update looks for an obstacle, moves the speed toward a target,
 * and carries the metres covered along the current lane or junction curve before setting the
 * transform. `along_` is measured on the curve while `inJunction_` is true and on `lane_`
 * otherwise. Nothing moves until `placeOnLane` has set the network, called directly or from
 * `onStart`. Cars read each other's `blockedBy_` to tell a ring of waiting cars from a queue.
 */
#include "game/traffic/TrafficCar.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/Sensing.h"

namespace tg::game {

void TrafficCar::describe(Schema<TrafficCar>& s) {
    // Zero is allowed for `braking`, with which a moving car never slows, and for `acceleration`,
    // with which a stopped one never starts.
    s.field("speed", &TrafficCar::speed).within(0.0, 60.0);
    s.field("turnSpeed", &TrafficCar::turnSpeed).within(0.0, 60.0);
    s.field("acceleration", &TrafficCar::acceleration).within(0.0, 100.0);
    s.field("braking", &TrafficCar::braking).within(0.0, 100.0);
    s.field("length", &TrafficCar::length).within(0.1, 30.0);
    s.field("width", &TrafficCar::width).within(0.1, 10.0);
    s.field("lookAhead", &TrafficCar::lookAhead).within(0.0, 100.0);
    s.field("clearance", &TrafficCar::clearance).within(0.0, 10.0);
    s.field("patience", &TrafficCar::patience).within(0.0, 3600.0);
}

void TrafficCar::onStart() {
    if (network_) return;  // placed already
    LaneNetwork* net = engine().findObjectOfType<LaneNetwork>();
    if (!net || net->lanes.empty()) {
        Log::warn("TrafficCar: " + gameObject().path() + " has no lanes to drive and stays where it is");
        return;
    }
    float along = 0.0f;
    const int lane = net->nearest(transform().position(), &along);
    // The seed comes from the lane alone, so a car starting on the same lane draws from the same
    // seed in every run.
    placeOnLane(*net, lane, along, static_cast<std::uint64_t>(lane + 1) * 2654435761ull);
}

void TrafficCar::placeOnLane(LaneNetwork& network, int lane, float along, std::uint64_t seed) {
    dice_ = StreetDice(seed);
    if (!network.valid(lane)) {
        Log::warn("TrafficCar: " + gameObject().path() + " put on lane " + std::to_string(lane) + ", which the town does not have");
        return;
    }
    network_ = &network;
    lane_ = lane;
    inJunction_ = false;
    along_ = std::clamp(along, 0.0f, network.lanes[static_cast<std::size_t>(lane)].length());
    // Starts at cruising speed, not from rest.
    current_ = speed;
    pose();
}

// Walks up from `o` itself, so colliders on the car's child objects count as the car too.
static bool isPartOf(const GameObject* o, const GameObject& car) {
    for (; o; o = o->parent())
        if (o == &car) return true;
    return false;
}

// Whatever stands in the box just ahead of the front bumper and would be hurt or dented by
// driving on: characters and bodies. Street furniture and buildings have no body and are never
// on a lane, so a corner lamp seen in a turn does not stop the car.
GameObject* TrafficCar::obstacleAhead(bool* isCar) {
    *isCar = false;
    const Vec3 fwd = transform().forward();
    // With length 4 and lookAhead 6 the centre lies 5 m ahead and the box spans 2 to 8 m from the
    // car's position, which is taken as its middle. In height it covers 0.2 to 1.6 m above that
    // position.
    const Vec3 centre = transform().position() + fwd * (length * 0.5f + lookAhead * 0.5f) + Vec3(0, 0.9f, 0);
    std::array<Collider*, 16> found{};
    int n = 0;
    {
        // Counted with the fighters' rays and sweeps as time spent in the physics world.
        PhysicsQueryScope timed;
        n = Physics::overlapBox(centre, Vec3(width * 0.5f + clearance, 0.7f, lookAhead * 0.5f), transform().rotation(), found);
    }
    GameObject* nearest = nullptr;
    float nearestDist = 1e9f;
    for (int i = 0; i < n; ++i) {
        Collider* c = found[static_cast<std::size_t>(i)];
        GameObject& o = c->gameObject();
        if (isPartOf(&o, gameObject())) continue;
        const bool character = dynamic_cast<CharacterController*>(c) != nullptr;
        if (!character && !c->attachedRigidbody()) continue;
        const bool car = o.getComponentInParent<TrafficCar>() != nullptr;
        // Only cars are ignored while pushing through; a pedestrian in the box still stops this
        // one.
        if (car && pushThrough_ > 0.0f) continue;
        const float d = glm::distance(o.transform().position(), transform().position());
        if (d < nearestDist) {
            nearestDist = d;
            nearest = &o;
            *isCar = car && !character;
        }
    }
    return nearest;
}

void TrafficCar::onUpdate() {
    LaneNetwork* net = network_.get();
    if (!net || !net->valid(lane_)) return;
    const float dt = Time::deltaTime();
    if (dt <= 0.0f) return;
    pushThrough_ = std::max(0.0f, pushThrough_ - dt);

    bool isCar = false;
    GameObject* ahead = obstacleAhead(&isCar);
    // Stored before `waitingInARing` runs, since that walk begins from this car's own
    // `blockedBy_`.
    blockedBy_ = ahead;
    if (ahead && isCar && waitingInARing()) {
        waited_ += dt;
        if (waited_ > patience) {
            // Two seconds without seeing cars. From rest at 3 m/s² that is up to about 6 m of
            // travel. From its next update this car no longer names a car in `blockedBy_`, so the
            // others' ring is broken and their waits restart.
            pushThrough_ = 2.0f;
            waited_ = 0.0f;
            ahead = nullptr;
        }
    } else {
        waited_ = 0.0f;
    }
    const float target = ahead ? 0.0f : (inJunction_ ? turnSpeed : speed);
    // Clamped at the target so a long step cannot overshoot it. From 8 m/s at 9 m/s² a stop takes
    // about 3.6 m, inside the default 6 m of `lookAhead`.
    if (current_ > target) current_ = std::max(target, current_ - braking * dt);
    else current_ = std::min(target, current_ + acceleration * dt);
    if (current_ > 0.0f) advance(current_ * dt);
}

// Whether the cars this one waits for end, one waiting for the next, in a car already passed
// rather than in a character or a body that will move on by itself.
bool TrafficCar::waitingInARing() const {
    const TrafficCar* at = this;
    // The limit ends the walk when this car queues behind a ring it is not part of: if A waits for
    // B while B and C wait for each other, A is never met again. Running out of hops counts as a
    // ring.
    for (int hops = 0; hops < 8; ++hops) {
        GameObject* next = at->blockedBy_.get();
        if (!next) return false;
        const TrafficCar* car = next->getComponentInParent<TrafficCar>();
        if (!car) return false;
        if (car == this) return true;
        at = car;
    }
    return true;
}

void TrafficCar::advance(float distance) {
    LaneNetwork& net = *network_;
    // A long frame may carry the car over a lane's end and through a junction at once.
    for (int guard = 0; guard < 8 && distance > 0.0f; ++guard) {
        const float pieceLength = inJunction_ ? curve_.length : net.lanes[static_cast<std::size_t>(lane_)].length();
        // With 0.2 m left and 0.5 m to go, 0.3 m carries over to the next piece. At a dead end
        // nothing is left to use up, so the guard ends the loop.
        const float left = pieceLength - along_;
        if (distance < left) {
            along_ += distance;
            break;
        }
        distance -= left;
        if (inJunction_) {
            inJunction_ = false;
            lane_ = nextLane_;
            along_ = 0.0f;
        } else {
            enterJunction();
        }
    }
    pose();
}

void TrafficCar::enterJunction() {
    LaneNetwork& net = *network_;
    const Lane& here = net.lanes[static_cast<std::size_t>(lane_)];
    std::vector<int> ways;
    for (int n : here.next)
        if (net.valid(n)) ways.push_back(n);
    if (ways.empty()) {
        // A lane that leads nowhere: the car waits at its end rather than leaving the road.
        along_ = here.length();
        // Later updates speed up from zero and end here again, so the car stays put.
        current_ = 0.0f;
        return;
    }
    std::vector<int> open;
    for (int w : ways)
        if (std::find(avoid.begin(), avoid.end(), w) == avoid.end()) open.push_back(w);
    // If every way is in `avoid`, the full list stands and the car takes a closed lane rather than
    // stopping.
    if (!open.empty()) ways.swap(open);
    nextLane_ = ways[static_cast<std::size_t>(dice_.below(0, static_cast<int>(ways.size())))];
    curve_ = connector(here, net.lanes[static_cast<std::size_t>(nextLane_)]);
    along_ = 0.0f;
    // Lanes that all but touch need no curve; the car goes straight onto the next one.
    if (curve_.length < 0.05f) {
        lane_ = nextLane_;
        return;
    }
    inJunction_ = true;
}

void TrafficCar::pose() {
    LaneNetwork& net = *network_;
    Vec3 at, heading;
    if (inJunction_) {
        // 3 m into a 6 m curve gives 0.5; a curve without length counts as finished, which avoids
        // dividing by zero.
        const float t = curve_.length > 0.0f ? std::clamp(along_ / curve_.length, 0.0f, 1.0f) : 1.0f;
        at = curve_.at(t);
        heading = curve_.heading(t);
    } else {
        const Lane& l = net.lanes[static_cast<std::size_t>(lane_)];
        heading = l.direction();
        at = l.start + heading * along_;
    }
    // Flattened only after `at` is worked out, so the car follows a lane's slope in height but
    // stays level itself.
    heading.y = 0.0f;
    transform().setPosition(at);
    if (glm::length(heading) > 1e-4f) transform().setRotation(facing_.along(heading));
}

std::string TrafficCar::dumpText() const {
    char buf[96];
    // "waiting" can appear with a speed above zero, while the car is still braking.
    std::snprintf(buf, sizeof buf, "lane %d %s speed %.2f%s", lane_, inJunction_ ? "junction" : "along", current_,
                  blockedBy_ ? " waiting" : "");
    return buf;
}

}  // namespace tg::game
