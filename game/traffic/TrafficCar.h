// TrafficCar: a car that drives the town's lanes (the scene's LaneNetwork). It keeps to its lane,
// takes a turn or goes straight on at each junction, and brakes to a stop for what stands ahead
// of it on its way (a character, another car, anything with a body), moving off again once the
// way is clear. It moves through its transform, so its body is kinematic; what strikes it with a
// RocketColisionChecker wrecks it (that component's contact, not this one's).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/traffic/FlatFacing.h"
#include "game/traffic/LaneNetwork.h"
#include "game/traffic/StreetDice.h"

namespace tg::game {

class TrafficCar : public Component {
    TG_COMPONENT(TrafficCar)
public:
    float speed = 8.0f;           // cruising, metres a second
    float turnSpeed = 4.5f;       // through a junction's curve
    float acceleration = 3.0f;    // metres a second, each second
    float braking = 9.0f;
    float length = 4.0f;          // bumper to bumper
    float width = 1.8f;
    float lookAhead = 6.0f;       // the room it keeps clear ahead of its front bumper
    float clearance = 0.4f;       // and beside it, on either side
    // Cars that wait on one another in a ring (two turning across each other at a junction, say)
    // would wait for ever: after this long the car edges on through. A car that waits, however
    // indirectly, for a character or a body never does.
    float patience = 4.0f;

    void onStart() override;
    void onUpdate() override;
    std::string dumpText() const override;

    // Puts the car `along` metres down lane `lane` of `network`, facing its way; `seed` picks
    // its turns.
    void placeOnLane(LaneNetwork& network, int lane, float along, std::uint64_t seed = 1);

    // Lanes it keeps out of while it has another way to go (the streets closed round a fight).
    std::vector<int> avoid;

    int lane() const { return lane_; }
    bool inJunction() const { return inJunction_; }
    float currentSpeed() const { return current_; }
    // What it is waiting for, or nothing while the way ahead is clear.
    GameObject* blockedBy() const { return blockedBy_.get(); }

private:
    void advance(float distance);
    void enterJunction();
    void pose();
    GameObject* obstacleAhead(bool* isCar);
    bool waitingInARing() const;

    Ref<LaneNetwork> network_;
    int lane_ = -1;
    int nextLane_ = -1;
    float along_ = 0.0f;  // metres down the lane, or through the junction's curve
    bool inJunction_ = false;
    Connector curve_;
    float current_ = 0.0f;
    Ref<GameObject> blockedBy_;
    float waited_ = 0.0f;
    float pushThrough_ = 0.0f;  // seconds left of ignoring other cars
    StreetDice dice_;
    FlatFacing facing_;
};

}  // namespace tg::game
