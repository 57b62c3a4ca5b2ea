#include "game/characters/ThirdPersonCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "game/characters/CharacterMotor.h"
#include "game/characters/ControlSet.h"
#include "game/characters/PlayerController.h"
#include "game/characters/Sensing.h"

namespace tg::game {

namespace {

// Brings an angle into the range above -180 up to and including 180. fmod keeps the sign, so both
// ends need a test: 270 becomes -90, and -180 becomes 180.
float wrapAngle(float a) {
    a = std::fmod(a, 360.0f);
    if (a > 180.0f) a -= 360.0f;
    if (a <= -180.0f) a += 360.0f;
    return a;
}

}  // namespace

void ThirdPersonCamera::describe(Schema<ThirdPersonCamera>& s) {
    s.field("HitLayer", &ThirdPersonCamera::HitLayer);
    s.field("Target", &ThirdPersonCamera::Target);
    s.field("HorizontalRotateSpeed", &ThirdPersonCamera::HorizontalRotateSpeed);
    s.field("VerticalRotateSpeed", &ThirdPersonCamera::VerticalRotateSpeed);
    s.field("RotateWhenUnlocked", &ThirdPersonCamera::RotateWhenUnlocked);
    s.field("Horizontal", &ThirdPersonCamera::Horizontal);
    s.field("Vertical", &ThirdPersonCamera::Vertical);
    s.field("MinPitch", &ThirdPersonCamera::MinPitch);
    s.field("MaxPitch", &ThirdPersonCamera::MaxPitch);
    s.field("PivotHeight", &ThirdPersonCamera::PivotHeight);
    s.field("Distance", &ThirdPersonCamera::Distance);
    s.field("ZoomDistance", &ThirdPersonCamera::ZoomDistance);
    s.field("CoverViewDistance", &ThirdPersonCamera::CoverViewDistance);
    s.field("ShoulderOffset", &ThirdPersonCamera::ShoulderOffset);
    s.field("CollisionRadius", &ThirdPersonCamera::CollisionRadius);
    s.field("AimDistance", &ThirdPersonCamera::AimDistance);
    s.field("FollowSharpness", &ThirdPersonCamera::FollowSharpness);
    s.field("RecoilRecovery", &ThirdPersonCamera::RecoilRecovery);
    s.field("DeadRise", &ThirdPersonCamera::DeadRise);
    s.field("DeadPitch", &ThirdPersonCamera::DeadPitch);
}

void ThirdPersonCamera::onStart() {
    GameObject* player = engine().findWithTag("Player");
    Target = player;
    distance_ = Distance;
    pivotHeight_ = -1.0f;
    deadRise_ = 0.0f;
    // Start behind the soldier, looking the way the level set it facing.
    if (player) Horizontal = wrapAngle(player->transform().yaw());
}

void ThirdPersonCamera::onLateUpdate() {
    const float scale = Time::timeScale();
    if (!(scale > 0.0f) || !Target) return;
    if (RotateWhenUnlocked) {
        Horizontal = wrapAngle(Horizontal + controlAxis("MX") * HorizontalRotateSpeed * scale);
        Vertical = wrapAngle(Vertical - controlAxis("MY") * VerticalRotateSpeed * scale);
    }
    CharacterMotor* motor = Target->getComponent<CharacterMotor>();
    // A shot kicks the view up at once; the kick then settles back by itself.
    if (motor) kick_ += motor->takeRecoil();
    kick_ = std::max(0.0f, kick_ - RecoilRecovery * Time::deltaTime());
    // Over a fallen soldier the view bows down to his body.
    if (motor && !motor->IsAlive && Vertical < DeadPitch)
        Vertical += (DeadPitch - Vertical) * std::min(1.0f, FollowSharpness * 0.25f * Time::deltaTime());
    // Past straight up or down the view would turn over.
    Vertical = std::clamp(Vertical, MinPitch, MaxPitch);
    place();

    SenseHit hit;
    const Vec3 from = transform().position();
    const Vec3 fwd = transform().forward();
    GotEnemy = senseNearest(from, fwd, 40.0f, hit, static_cast<std::uint32_t>(HitLayer)) && hit.object &&
               hit.object->compareTag("Enemy");

    // The point under the crosshair, past the soldier himself, is where he looks and fires.
    aimPoint_ = senseNearest(from, fwd, AimDistance, hit, static_cast<std::uint32_t>(HitLayer), Target.get())
                    ? hit.point
                    : from + fwd * AimDistance;
    if (motor && motor->IsAlive && Target->getComponent<PlayerController>()) {
        motor->inputLookAt(aimPoint_);
        motor->inputFireAt(aimPoint_);
    }
}

void ThirdPersonCamera::place() {
    GameObject& t = *Target;
    CharacterMotor* motor = t.getComponent<CharacterMotor>();
    const float dt = Time::deltaTime();
    float want = Distance;
    float pivotHeight = PivotHeight;
    if (motor && !motor->IsAlive) {
        // The dead capsule lies flat: following it would sink the view into the body. The view
        // keeps the height it had and rises a little.
        if (pivotHeight_ < 0.0f) pivotHeight_ = PivotHeight;
        deadRise_ += (DeadRise - deadRise_) * std::min(1.0f, FollowSharpness * 0.25f * dt);
        pivotHeight = pivotHeight_ + deadRise_;
    } else if (motor) {
        if (motor->isZooming()) want = ZoomDistance;
        else if (motor->isInCover()) want = CoverViewDistance;
        pivotHeight *= motor->height() / std::max(motor->StandHeight, 0.1f);
        pivotHeight_ = pivotHeight;
        deadRise_ = 0.0f;
    }
    distance_ = placed_ ? distance_ + (want - distance_) * std::min(1.0f, FollowSharpness * dt) : want;
    placed_ = true;

    const Quat rot = eulerToQuat(Vec3(std::max(MinPitch, Vertical - kick_), Horizontal, 0.0f));
    const Vec3 pivot = t.transform().position() + Vec3(0.0f, pivotHeight, 0.0f);
    const Vec3 shoulder = pivot + rot * ShoulderOffset;
    Vec3 back = rot * Vec3(0.0f, 0.0f, -1.0f);
    float d = distance_;
    SenseHit hit;
    // Kept out of walls: no further back than the first thing a small sphere meets.
    if (senseSphere(shoulder, CollisionRadius, back, d, hit, static_cast<std::uint32_t>(HitLayer), &t))
        d = std::max(0.2f, hit.distance);
    transform().setPosition(shoulder + back * d);
    transform().setRotation(rot);
}

}  // namespace tg::game
