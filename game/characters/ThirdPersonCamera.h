// ThirdPersonCamera: follows its target (the soldier) over the shoulder. The look axes "MX" and
// "MY" turn it; it is kept out of walls by a sphere cast, comes closer while the soldier zooms and
// stands back in cover. It hands the soldier's motor the point under the crosshair to look and
// fire at, and says whether an enemy is under the crosshair (`GotEnemy`).
#pragma once

#include "engine/core/Engine.h"

namespace tg::game {

class ThirdPersonCamera : public Component {
    TG_COMPONENT(ThirdPersonCamera)
public:
    int HitLayer = -1;
    Ref<GameObject> Target;
    float HorizontalRotateSpeed = 1.0f;
    float VerticalRotateSpeed = 1.0f;
    bool RotateWhenUnlocked = true;
    float Horizontal = 0.0f;  // look yaw, degrees
    float Vertical = 0.0f;    // look pitch, degrees (down is positive)

    float MinPitch = -60.0f;
    float MaxPitch = 70.0f;
    float PivotHeight = 1.75f;
    float Distance = 4.0f;
    float ZoomDistance = 1.4f;
    float CoverViewDistance = 4.2f;
    Vec3 ShoulderOffset{0.7f, 0.0f, 0.0f};
    float CollisionRadius = 0.2f;
    float AimDistance = 100.0f;
    float FollowSharpness = 12.0f;  // how fast the distance follows zoom and cover, per second
    float RecoilRecovery = 12.0f;   // degrees a second the guns' kick settles back
    // Over a fallen target the view keeps the height it had while he lived, rises this much
    // more and looks down at least this far, so that the body lies in view rather than over it.
    float DeadRise = 0.3f;
    float DeadPitch = 40.0f;

    void onStart() override;
    void onLateUpdate() override;

    bool gotEnemy() const { return GotEnemy; }
    Vec3 aimPoint() const { return aimPoint_; }
    float kick() const { return kick_; }

private:
    void place();

    bool GotEnemy = false;
    float distance_ = 4.0f;
    Vec3 aimPoint_{0.0f};
    bool placed_ = false;
    float kick_ = 0.0f;  // degrees the view is kicked up, above Vertical
    float pivotHeight_ = -1.0f;  // the pivot's height over the target's feet while he lived
    float deadRise_ = 0.0f;      // how far it has risen since he fell
};

}  // namespace tg::game
