// CharacterMotor: the body of a fighter, the soldier's and every enemy's. Controllers (the
// player's controls, an enemy's AI, the bot through the controls) only give it inputs each frame:
// a movement (direction and magnitude, walking at 0.5 and running at 1.0), a point to look at and
// one to fire at, and requests to fire, jump, crouch, zoom, reload or hold a weapon slot. The
// motor turns them into movement on the ground, vaulting and climbing, cover at low walls, weapon
// handling and the animator's parameters, after every controller has had its turn in the frame.
//
// It also handles the character's death ("OnDead"): an enemy's counts as a kill unless it is
// tagged "activeEnemy", the soldier's fails the mission.
#pragma once

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"

namespace tg::game {

class Gun;

class CharacterMotor : public Component {
    TG_COMPONENT(CharacterMotor)
public:
    bool IsAlive = true;
    // A layer mask whose integer value `Sinkit` uses as a layer number.
    int None = 0;

    // Guns by weapon slot; slot 0 is holstered, so its entry (if any) is ignored.
    std::vector<Ref<Gun>> Weapons;
    int StartSlot = 0;

    float WalkSpeed = 2.0f;   // metres a second at movement magnitude 0.5
    float RunSpeed = 5.0f;    // at magnitude 1.0
    float CrouchSpeedFactor = 0.5f;
    float ZoomSpeedFactor = 0.6f;
    float TurnSpeed = 720.0f;  // degrees a second towards the look target
    float JumpSpeed = 5.0f;
    float Gravity = 18.0f;
    float StandHeight = 1.8f;
    float CrouchHeight = 1.1f;
    float DeadHeight = 0.4f;
    float VaultHeight = 1.1f;   // obstacles up to this high are vaulted by a jump
    float ClimbHeight = 2.6f;   // walls up to this high are climbed by a jump
    float CoverHeight = 1.4f;   // walls below this, close ahead, give cover
    float CoverDistance = 0.9f;
    float HitReactionTime = 0.25f;

    // ---- inputs, given during a frame's updates ----
    // Kept until the next movement input (a zero direction stands still).
    void inputMovement(const Vec3& direction, float magnitude);
    void inputLookAt(const Vec3& point);
    void inputFireAt(const Vec3& point);
    // These hold for the frame they are given in.
    void inputFire() { wantFire_ = true; }
    void inputJump() { wantJump_ = true; }
    void inputCrouch() { wantCrouch_ = true; }
    void inputZoom() { wantZoom_ = true; }
    void inputReload() { wantReload_ = true; }
    void inputWeapon(int slot);
    // Puts `gun` in weapon slot `slot` (1 to 3) in place of what was there, which is put away.
    void setWeapon(int slot, Gun* gun);

    // ---- state ----
    // The yaw, in degrees, from the character towards its look target.
    float lookAngle() const { return lookYaw_; }
    bool isGrounded() const { return grounded_; }
    bool isCrouching() const { return crouching_; }
    bool isZooming() const { return zooming_; }
    bool isInCover() const { return inCover_; }
    Vec3 coverNormal() const { return coverNormal_; }
    bool isReloading() const { return reloadLeft_ > 0.0f; }
    bool isClimbing() const { return climbLeft_ > 0.0f; }
    int weaponSlot() const { return slot_; }
    Gun* gun() const;
    Vec3 lookTarget() const { return lookTarget_; }
    Vec3 fireTarget() const { return fireTarget_; }
    Vec3 movement() const { return moveDir_ * moveMag_; }
    // Horizontal speed of the last frame, in metres a second.
    float speed() const { return speed_; }
    float height() const { return height_; }
    // The pitch the camera takes from the gun's kick, in degrees, and used up by reading it.
    float takeRecoil();
    void addRecoil(float degrees) { recoil_ += degrees; }

    void OnDead();
    void Sinkit();
    void OnHit();

    void onCreate() override;
    void onStart() override;
    void onLateUpdate() override;

private:
    void validate(std::vector<std::string>& faults) const;
    void selectSlot(int slot);
    void showHeldClip() const;
    void turnTowards(float yaw, float dt);
    float facingYaw();  // transform().yaw()
    void handleJump();
    void updateCover();
    void updateCrouch();
    void updateWeapon(float dt);
    void moveBody(const Vec3& displacement);
    void setCapsuleHeight(float h);
    bool blocked(float atHeight, const Vec3& dir, float distance) const;
    void animate();
    void trigger(const char* name);

    Vec3 moveDir_{0.0f};
    float moveMag_ = 0.0f;
    Vec3 lookTarget_{0.0f};
    Vec3 fireTarget_{0.0f};
    bool hasLook_ = false;
    bool hasFire_ = false;
    bool wantFire_ = false, wantJump_ = false, wantCrouch_ = false, wantZoom_ = false, wantReload_ = false;
    int wantSlot_ = -1;

    float lookYaw_ = 0.0f;
    bool grounded_ = true;
    bool crouching_ = false;
    bool zooming_ = false;
    bool firing_ = false;
    bool inCover_ = false;
    Vec3 coverNormal_{0.0f};
    int slot_ = 0;
    float reloadLeft_ = 0.0f;
    float climbLeft_ = 0.0f;
    Vec3 climbVelocity_{0.0f};
    float hitLeft_ = 0.0f;
    float verticalSpeed_ = 0.0f;
    float speed_ = 0.0f;
    float height_ = 1.8f;
    float recoil_ = 0.0f;
    float groundY_ = 0.0f;
    Ref<Animator> animator_;
    // Where the animator's "Speed", "Crouch", "Aim" and "Dead" are.
    ParameterPlaces<4> places_{{"Speed", "Crouch", "Aim", "Dead"}};
    unsigned stillFrames_ = 0;
    Quat yawFrom_{1.0f, 0.0f, 0.0f, 0.0f};  // the rotation yawRead_ was read from
    float yawRead_ = 0.0f;
    bool yawKnown_ = false;
    // The last turn: the yaw it was set to, and the rotation that left.
    float turnedTo_ = 0.0f;
    Quat turnLeft_{1.0f, 0.0f, 0.0f, 0.0f};
    bool turned_ = false;
    Vec3 lookWay_{0.0f};  // the way to the look target the two below were read from
    float lookWayYaw_ = 0.0f;
    bool lookFar_ = false;  // that way is more than a few centimetres across the ground
    bool lookKnown_ = false;
    unsigned coverFrames_ = 0;  // the floor of a character with no controller to stand on
};

}  // namespace tg::game
