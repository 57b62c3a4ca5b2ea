// AIController: the brain of an enemy soldier. Every frame it decides what the motor beside it
// does: while unaware it patrols back and forth along the world x axis, looking towards one of two
// scene points on each leg; it becomes aware of the soldier by proximity, by sight within its field
// of view, or by being hit (which alerts its friends nearby), and once aware, after a short
// reaction, it aims at the soldier with a lag, fires when the aim has caught up, holds its weapon
// slot and keeps a fighting distance. It never forgets the soldier once aware. It talks to the
// motor only through the motor's inputs.
#pragma once

#include <array>

#include "engine/core/Engine.h"
#include "game/characters/Sensing.h"

namespace tg::game {

class CharacterMotor;

class AIController : public Component {
    TG_COMPONENT(AIController)
public:
    int weapon = 0;
    bool Look = false;
    bool Fire = false;
    Ref<GameObject> agent;  // carried for the scene
    Ref<GameObject> targetobj;
    Ref<GameObject> back;
    float pathdictance = 0.0f;
    float ReactionTime = 0.3f;
    float TargetRadius = 1.0f;  // carried for the scene
    float SightDistance = 20.0f;
    float NoticeDistance = 6.0f;
    float FriendHurtDistance = 12.0f;
    float MinStandDistance = 7.0f;
    float MaxStandDistance = 10.0f;
    float FieldOfView = 160.0f;

    void onCreate() override;
    void onUpdate() override;
    void onDestroy() override;

    void walking();
    void turning();
    void OnHit();
    void OnFriendHit(Ref<GameObject> friendObject);

    // 0.8 of the height of the object's capsule, or 1 when it has none.
    static float characterHeight(const GameObject& obj);
    static Vec3 characterTop(const GameObject& obj);
    static bool isCrouching(const GameObject& obj);
    bool isInSight(GameObject& enemy);

    bool isAware() const { return _isAware; }
    bool isGettingAware() const { return _isGettingAware; }
    bool walkLeg() const { return walk; }
    bool returnLeg() const { return turn; }
    Vec3 aimPoint() const { return _currentTarget; }
    Vec3 sampledTarget() const { return _target; }
    float minDistance() const { return MinStandDistance; }
    bool hysteresisRaised() const { return checkMinDistance; }

private:
    void patrol(CharacterMotor& motor);
    void fight(CharacterMotor& motor, GameObject& enemy, bool wasAware, float dist);
    void keepPatrolPointsInPlace();

    bool checkMinDistance = false;
    Vec3 target{1.0f, 0.0f, 0.0f};
    Vec3 target2{0.0f};
    Vec3 target3{0.0f};
    Vec3 target4{-1.0f, 0.0f, 0.0f};
    bool walk = false;
    bool turn = true;
    bool _isAware = false;
    Vec3 _target{0.0f};
    Vec3 _currentTarget{0.0f};
    float _targetDelay = 0.0f;
    Ref<GameObject> _enemy;
    float _reaction = 0.0f;
    bool _isGettingAware = false;
    std::array<SenseHit, 64> _hits{};
    Ref<CharacterMotor> enemyMotor;
    std::vector<Ref<GameObject>> ownPatrolPoints_;
};

}  // namespace tg::game
