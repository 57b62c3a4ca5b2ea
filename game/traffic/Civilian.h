// Civilian: a person walking the town's pavements (the scene's WalkPaths) from node to node,
// never straight back the way they came unless the path ends there. A shot or an explosion
// heard nearby (`alarm`) sends them running away from it, at every node taking the way that
// leads furthest from it, until `fleeTime` has passed since the last one. The animator's
// "Speed" follows their pace. Struck by an attacker's hand they freeze where they stand; once
// their CivilainHealthManager says they are dead they stop for good.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "game/traffic/FlatFacing.h"
#include "game/traffic/StreetDice.h"

namespace tg::game {

class WalkPaths;

class Civilian : public Component {
    TG_COMPONENT(Civilian)
public:
    float walkSpeed = 1.3f;  // metres a second
    float runSpeed = 4.5f;
    float fleeTime = 6.0f;   // seconds of running after the last alarm
    float hearing = 25.0f;   // how far off a shot or a blast is heard
    // Standing about (waiting for someone) rather than walking; a shot or a blast still sends them
    // running.
    bool standing = false;

    void onStart() override;
    void onUpdate() override;
    std::string dumpText() const override;

    // Sets the walker on `node` of `paths`, heading for one of its neighbours; `seed` picks its
    // ways on.
    void placeAt(WalkPaths& paths, int node, std::uint64_t seed = 1);
    // A shot or a blast at `where`: run from it, if it is within hearing.
    void alarm(const Vec3& where);

    bool fleeing() const { return fleeLeft_ > 0.0f; }
    bool dead() const;
    int heading() const { return to_; }
    float pace() const { return pace_; }

private:
    void chooseNext();
    void pose();
    // The animator's "Speed" set to the pace.
    void showPace(Animator* anim);

    Ref<WalkPaths> paths_;
    int from_ = -1, to_ = -1;
    float along_ = 0.0f;  // metres from `from_` towards `to_`
    float fleeLeft_ = 0.0f;
    Vec3 threat_{0.0f};
    float pace_ = 0.0f;
    StreetDice dice_;
    FlatFacing facing_;
    ParameterPlaces<1> speedPlace_{{"Speed"}};
};

}  // namespace tg::game
