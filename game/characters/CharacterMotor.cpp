#include "game/characters/CharacterMotor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/AIController.h"
#include "game/characters/Gun.h"
#include "game/characters/PlayerController.h"
#include "game/characters/Sensing.h"
#include "game/mission/ObjectiveHandler.h"
#include "game/screens/UIManager.h"

namespace tg::game {

namespace {

// Yaw is measured from +z towards +x, so (0,0,1) gives 0 and (1,0,0) gives 90 degrees, matching
// the rotation about y that turnTowards sets.
float yawOf(const Vec3& v) { return glm::degrees(std::atan2(v.x, v.z)); }

// The signed difference from `from` to `to`, in -180..180 degrees.
float deltaAngle(float from, float to) {
    // fmod keeps the sign of its input, so the result lies between -360 and 360 and one correction
    // is enough. From 350 to 10 it gives -340, which becomes +20: the short way round.
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

Vec3 flat(const Vec3& v) { return Vec3(v.x, 0.0f, v.z); }

}  // namespace

void CharacterMotor::describe(Schema<CharacterMotor>& s) {
    s.field("IsAlive", &CharacterMotor::IsAlive);
    s.field("None", &CharacterMotor::None);
    s.field("Weapons", &CharacterMotor::Weapons);
    s.field("StartSlot", &CharacterMotor::StartSlot);
    s.field("WalkSpeed", &CharacterMotor::WalkSpeed);
    s.field("RunSpeed", &CharacterMotor::RunSpeed);
    s.field("CrouchSpeedFactor", &CharacterMotor::CrouchSpeedFactor);
    s.field("ZoomSpeedFactor", &CharacterMotor::ZoomSpeedFactor);
    s.field("TurnSpeed", &CharacterMotor::TurnSpeed);
    s.field("JumpSpeed", &CharacterMotor::JumpSpeed);
    s.field("Gravity", &CharacterMotor::Gravity);
    s.field("StandHeight", &CharacterMotor::StandHeight);
    s.field("CrouchHeight", &CharacterMotor::CrouchHeight);
    s.field("DeadHeight", &CharacterMotor::DeadHeight);
    s.field("VaultHeight", &CharacterMotor::VaultHeight);
    s.field("ClimbHeight", &CharacterMotor::ClimbHeight);
    s.field("CoverHeight", &CharacterMotor::CoverHeight);
    s.field("CoverDistance", &CharacterMotor::CoverDistance);
    s.field("HitReactionTime", &CharacterMotor::HitReactionTime);
    // These names are matched as text: OnDead below invokes "Sinkit", CharacterHealth sends
    // "OnDead" and Gun sends "OnHit". Rename both ends together.
    s.operation("OnDead", &CharacterMotor::OnDead);
    s.operation("Sinkit", &CharacterMotor::Sinkit);
    s.message("OnDead", &CharacterMotor::OnDead);
    s.message("OnHit", &CharacterMotor::OnHit);
    s.validate(&CharacterMotor::validate);
}

void CharacterMotor::validate(std::vector<std::string>& faults) const {
    if (Weapons.size() > 4) faults.push_back("Weapons: a character has weapon slots 0 to 3 only");
    if (StartSlot < 0 || StartSlot > 3) faults.push_back("StartSlot: weapon slots are 0 to 3");
    // Written as a negated comparison so that a value that is not a number is reported too.
    // updateCrouch relies on StandHeight - CrouchHeight not being negative when it probes for
    // headroom.
    if (!(CrouchHeight > 0.0f) || CrouchHeight > StandHeight)
        faults.push_back("CrouchHeight: must be above 0 and no more than StandHeight");
}

// ---- inputs -----------------------------------------------------------------------------------

void CharacterMotor::inputMovement(const Vec3& direction, float magnitude) {
    // Only the horizontal part counts, so a direction pointing straight up or down is treated as
    // standing still. The length of the direction never affects speed; the magnitude alone does.
    Vec3 d = flat(direction);
    const float len = glm::length(d);
    moveDir_ = len > 1e-6f ? d / len : Vec3(0.0f);
    moveMag_ = len > 1e-6f ? std::clamp(magnitude, 0.0f, 1.0f) : 0.0f;
}

void CharacterMotor::inputLookAt(const Vec3& point) {
    lookTarget_ = point;
    hasLook_ = true;
}

void CharacterMotor::inputFireAt(const Vec3& point) {
    fireTarget_ = point;
    hasFire_ = true;
}

void CharacterMotor::inputWeapon(int slot) {
    if (slot < 0 || slot > 3) {
        Log::warn("CharacterMotor on " + gameObject().path() + ": no weapon slot " + std::to_string(slot));
        return;
    }
    wantSlot_ = slot;
    // Applied at once, so that two requests in one frame end on the later one.
    selectSlot(slot);
}

void CharacterMotor::setWeapon(int slot, Gun* newGun) {
    if (slot < 1 || slot > 3) {
        Log::warn("CharacterMotor on " + gameObject().path() + ": no weapon slot " + std::to_string(slot));
        return;
    }
    if (Weapons.size() <= static_cast<std::size_t>(slot)) Weapons.resize(static_cast<std::size_t>(slot) + 1);
    Ref<Gun>& entry = Weapons[static_cast<std::size_t>(slot)];
    if (Gun* old = entry.get(); old && old != newGun) old->gameObject().setActive(false);
    entry = newGun ? Ref<Gun>(newGun) : Ref<Gun>();
    if (newGun) newGun->gameObject().setActive(slot == slot_);
    if (slot == slot_ && started()) showHeldClip();
}

Gun* CharacterMotor::gun() const {
    // Null means empty hands: slot 0, a slot past the end of the list, or an entry with no gun.
    // Callers must test for it, since inputWeapon accepts slots 0 to 3 however short the list is.
    if (slot_ <= 0 || slot_ >= static_cast<int>(Weapons.size())) return nullptr;
    return Weapons[static_cast<std::size_t>(slot_)].get();
}

float CharacterMotor::takeRecoil() {
    // Reading empties the store, so the kick of several shots adds up until one reader takes it. A
    // second reader in the same frame would get 0.
    const float r = recoil_;
    recoil_ = 0.0f;
    return r;
}

// ---- life -------------------------------------------------------------------------------------

void CharacterMotor::onCreate() {
    height_ = StandHeight;
    lookYaw_ = transform().yaw();
    lookTarget_ = transform().position() + transform().forward() * 10.0f;
    fireTarget_ = lookTarget_;
    // Every gun but the one held is put away.
    for (std::size_t i = 0; i < Weapons.size(); ++i)
        if (Gun* g = Weapons[i].get()) g->gameObject().setActive(false);
    slot_ = 0;
    selectSlot(std::clamp(StartSlot, 0, 3));
}

void CharacterMotor::onStart() {
    groundY_ = transform().position().y;
    animator_ = gameObject().getComponentInChildren<Animator>();
    showHeldClip();
}

void CharacterMotor::showHeldClip() const {
    if (getComponent<PlayerController>()) Gun::showClipOf(gun());
}

void CharacterMotor::selectSlot(int slot) {
    // Asking for the slot already held must do nothing, or a controller that repeats its request
    // each frame would keep cancelling the reload.
    if (slot == slot_) return;
    // gun() looks up through slot_, so the old gun has to be put away before slot_ changes and the
    // new one woken after it.
    if (Gun* old = gun()) old->gameObject().setActive(false);
    slot_ = slot;
    reloadLeft_ = 0.0f;  // a reload under way is dropped with the gun
    if (Gun* now = gun()) now->gameObject().setActive(true);
    if (started()) showHeldClip();
}

void CharacterMotor::OnHit() {
    if (IsAlive) hitLeft_ = HitReactionTime;
}

void CharacterMotor::OnDead() {
    // CharacterHealth can send this again for hits on a body already dead. Without the guard a
    // kill would be counted twice.
    if (!IsAlive) return;
    IsAlive = false;
    moveMag_ = 0.0f;
    reloadLeft_ = 0.0f;
    setCapsuleHeight(DeadHeight);
    // The gun falls from a dead hand.
    if (Gun* g = gun()) g->gameObject().setActive(false);
    GameObject& self = gameObject();
    if (getComponent<AIController>()) {
        if (!self.compareTag("activeEnemy")) {
            if (ObjectiveHandler* oh = ObjectiveHandler::instance.get())
                oh->EnemyKilled();
            else
                Log::error("CharacterMotor: " + self.path() + " died with no objective controller to count it");
            engine().destroy(self, 9.0);
        } else {
            invoke("Sinkit", 1.0);
            engine().destroy(self, 1.0);
        }
    } else if (getComponent<PlayerController>()) {
        if (UIManager* ui = UIManager::instance.get())
            ui->Failed_On_Delay();
        else
            Log::error("CharacterMotor: the soldier died with no panel manager to fail the mission");
    }
    // The dead branch of onLateUpdate returns before its own animate call, so the "Dead" flag has
    // to reach the animator here.
    animate();
}

void CharacterMotor::Sinkit() { gameObject().layer = None; }

// ---- the frame --------------------------------------------------------------------------------

void CharacterMotor::onLateUpdate() {
    const float dt = Time::deltaTime();
    if (!IsAlive || dt <= 0.0f) {
        wantFire_ = wantJump_ = wantCrouch_ = wantZoom_ = wantReload_ = false;
        if (!IsAlive) {
            // A body falls to the ground and lies there.
            verticalSpeed_ = grounded_ ? 0.0f : verticalSpeed_ - Gravity * dt;
            moveBody(Vec3(0.0f, verticalSpeed_ * dt, 0.0f));
            speed_ = 0.0f;
        }
        return;
    }
    hitLeft_ = std::max(0.0f, hitLeft_ - dt);
    // A kinematic body is held where it is (the soldier during the briefing): it still turns and
    // handles its weapon, but it does not walk.
    const Rigidbody* body = getComponent<Rigidbody>();
    const bool held = body && body->isKinematic;
    const Vec3 pos = transform().position();
    if (hasLook_) {
        // Read again only when the way to the target has changed in some bit: a fighter standing
        // and aiming at a still target keeps it frame after frame.
        const Vec3 way = lookTarget_ - pos;
        if (!lookKnown_ || std::memcmp(&way, &lookWay_, sizeof way) != 0) {
            lookWay_ = way;
            lookKnown_ = true;
            lookFar_ = glm::length(flat(way)) > 0.05f;
            if (lookFar_) lookWayYaw_ = yawOf(way);
        }
        if (lookFar_) lookYaw_ = lookWayYaw_;
    }
    if (!hasFire_) fireTarget_ = lookTarget_;

    zooming_ = wantZoom_;
    firing_ = wantFire_;
    updateCover();
    updateCrouch();

    if (climbLeft_ > 0.0f) {
        // Up the wall, then over its top.
        climbLeft_ -= dt;
        moveBody(climbVelocity_ * dt);
        verticalSpeed_ = 0.0f;
        speed_ = 0.0f;
    } else if (held) {
        // Held in place: not even gravity moves it.
        verticalSpeed_ = 0.0f;
        speed_ = 0.0f;
    } else {
        if (wantJump_) handleJump();
        float sp = moveMag_ <= 0.5f ? WalkSpeed * (moveMag_ / 0.5f)
                                    : WalkSpeed + (RunSpeed - WalkSpeed) * ((moveMag_ - 0.5f) / 0.5f);
        if (crouching_) sp *= CrouchSpeedFactor;
        if (zooming_) sp *= ZoomSpeedFactor;
        if (hitLeft_ > 0.0f) sp *= 0.5f;
        Vec3 horizontal = moveDir_ * sp;
        verticalSpeed_ -= Gravity * dt;
        if (grounded_ && verticalSpeed_ < -2.0f) verticalSpeed_ = -2.0f;  // kept pressed to the ground
        const Vec3 before = transform().position();
        moveBody(horizontal * dt + Vec3(0.0f, verticalSpeed_ * dt, 0.0f));
        speed_ = glm::length(flat(transform().position() - before)) / dt;
    }

    // Face where it aims; while only moving with nothing to look at, face the way it goes.
    const bool aimingSomewhere = hasLook_ || firing_ || zooming_;
    if (aimingSomewhere || moveMag_ <= 0.0f)
        turnTowards(lookYaw_, dt);
    else
        turnTowards(yawOf(moveDir_), dt);

    updateWeapon(dt);
    animate();
    wantFire_ = wantJump_ = wantCrouch_ = wantZoom_ = wantReload_ = false;
    wantSlot_ = -1;
}

float CharacterMotor::facingYaw() {
    // A fighter that faces its target keeps the very same rotation frame after frame: its yaw is
    // read again only when the rotation has changed in any bit, whoever changed it.
    const Quat q = transform().rotation();
    if (!yawKnown_ || std::memcmp(&q, &yawFrom_, sizeof q) != 0) {
        yawFrom_ = q;
        yawRead_ = quatToYaw(q);
        yawKnown_ = true;
    }
    return yawRead_;
}

void CharacterMotor::turnTowards(float yaw, float dt) {
    const float current = facingYaw();
    const float d = deltaAngle(current, yaw);
    const float step = std::clamp(d, -TurnSpeed * dt, TurnSpeed * dt);
    const float to = current + step;
    Transform& t = transform();
    // The very turn of last time onto the rotation it left (a fighter holding its aim) would set
    // that rotation again: nothing to do. Only where the rotation is the object's own.
    if (turned_ && !t.parent() && std::memcmp(&to, &turnedTo_, sizeof to) == 0 &&
        std::memcmp(&yawFrom_, &turnLeft_, sizeof turnLeft_) == 0)
        return;
    t.setRotation(yawRotation(to));
    turned_ = !t.parent();
    turnedTo_ = to;
    turnLeft_ = t.localRotation();
}

bool CharacterMotor::blocked(float atHeight, const Vec3& dir, float distance) const {
    SenseHit hit;
    const Vec3 from = transform().position() + Vec3(0.0f, atHeight, 0.0f);
    // The character's own object is passed as the one to ignore; the ray starts inside its body
    // and would otherwise be able to hit it.
    return senseNearest(from, dir, distance, hit, EveryLayer, &gameObject());
}

void CharacterMotor::handleJump() {
    // A character crouching by its own choice stays down; one ducked in cover springs over.
    if (!grounded_ || wantCrouch_ || (crouching_ && !inCover_)) return;
    const Vec3 ahead = glm::length(moveDir_) > 0.0f ? moveDir_ : transform().forward();
    const float reach = 1.0f;
    if (blocked(0.4f, ahead, reach)) {
        if (!blocked(VaultHeight + 0.1f, ahead, reach + 0.5f)) {
            // Vault: just high enough to clear the obstacle, carried over it.
            verticalSpeed_ = std::sqrt(2.0f * Gravity * (VaultHeight + 0.2f));
            return;
        }
        if (!blocked(ClimbHeight + 0.1f, ahead, reach + 0.5f)) {
            // Climb: up the wall in half a second, then a step over its top.
            climbLeft_ = 0.6f;
            climbVelocity_ = Vec3(0.0f, (ClimbHeight + 0.2f) / 0.5f, 0.0f) + ahead * (reach / 0.6f);
            return;
        }
    }
    verticalSpeed_ = JumpSpeed;
    grounded_ = false;
    trigger("Jump");
}

void CharacterMotor::updateCover() {
    // At a low wall close ahead while moving into it or standing still: cover, until the character
    // walks away from it. Walls do not move, so a look every few frames is enough.
    if ((++coverFrames_ % 4) != 0) return;
    const Vec3 fwd = transform().forward();
    // A low wall is something hit at 0.5 m with open space at CoverHeight. The upper probe looks
    // 0.3 m further, so a tall wall set slightly back does not pass for a low one.
    const bool wall = blocked(0.5f, fwd, CoverDistance) && !blocked(CoverHeight, fwd, CoverDistance + 0.3f);
    if (!wall) {
        inCover_ = false;
        return;
    }
    // Entering takes movement well towards the wall (above 0.5) and leaving takes movement clearly
    // away (below -0.3). Sideways movement falls between the two and keeps the current state, so
    // sliding along a wall does not flicker.
    const bool leaving = moveMag_ > 0.0f && glm::dot(moveDir_, fwd) < -0.3f;
    if (leaving) {
        inCover_ = false;
    } else if (!inCover_ && (moveMag_ <= 0.0f || glm::dot(moveDir_, fwd) > 0.5f)) {
        inCover_ = true;
    }
    coverNormal_ = -fwd;
}

void CharacterMotor::updateCrouch() {
    // In cover the character ducks unless it aims or fires over the wall.
    bool want = wantCrouch_ || (inCover_ && !zooming_ && !firing_);
    // The ray goes up from crouched head height through the missing part, 1.8 - 1.1 + 0.05 = 0.75
    // m by default. If it hits, the crouch is held and tried again next frame.
    if (!want && crouching_ && blocked(CrouchHeight, Vec3(0, 1, 0), StandHeight - CrouchHeight + 0.05f))
        want = true;  // no room to stand up
    if (want != crouching_) {
        crouching_ = want;
        setCapsuleHeight(crouching_ ? CrouchHeight : StandHeight);
    }
}

void CharacterMotor::updateWeapon(float dt) {
    Gun* g = gun();
    if (!g) return;
    // A reload blocks firing and further reload requests until it runs out; the clip is filled
    // only at that moment, so switching guns earlier leaves it as it was.
    if (reloadLeft_ > 0.0f) {
        reloadLeft_ -= dt;
        if (reloadLeft_ <= 0.0f) {
            reloadLeft_ = 0.0f;
            g->Reload();
        }
        return;
    }
    auto startReload = [&] {
        // reloadLeft_ above 0 is what marks a reload as under way. With a ReloadTime of 0 the
        // countdown above would never run and the clip would stay empty, hence the tiny minimum.
        reloadLeft_ = std::max(g->ReloadTime, 1e-3f);
        g->reloadStarted();
        trigger("Reload");
    };
    if (wantReload_ && g->Clip < g->ClipSize) {
        startReload();
        return;
    }
    if (firing_ && climbLeft_ <= 0.0f) {
        if (g->empty()) {
            startReload();
            return;
        }
        // fire refuses while the gun is cooling down, so holding the trigger plays the animation
        // once per shot and not once per frame.
        if (g->fire(fireTarget_, zooming_)) trigger("Shoot");
    }
}

// ---- the body ---------------------------------------------------------------------------------

void CharacterMotor::moveBody(const Vec3& displacement) {
    if (CharacterController* cc = getComponent<CharacterController>(); cc && cc->inWorld()) {
        // Standing on the ground with nowhere to go: the ground is looked for only now and then.
        const bool still = grounded_ && displacement.x == 0.0f && displacement.z == 0.0f && displacement.y <= 0.0f;
        // Seven of eight resting frames skip the controller's move. Any sideways or upward
        // displacement goes through at once and restarts the count, so walking and jumping are not
        // delayed.
        if (still && (++stillFrames_ % 8) != 0) return;
        if (!still) stillFrames_ = 0;
        PhysicsQueryScope timed;
        const CollisionFlags flags = cc->move(displacement);
        grounded_ = cc->isGrounded();
        // Landing and hitting a ceiling both cancel the speed into the surface; otherwise a jump
        // under a low roof would hang there until gravity had used up its upward speed.
        if (grounded_ && verticalSpeed_ < 0.0f) verticalSpeed_ = 0.0f;
        if (flags.has(CollisionFlags::Above) && verticalSpeed_ > 0.0f) verticalSpeed_ = 0.0f;
        return;
    }
    // Without a physics body the character walks on the level it started on.
    Vec3 p = transform().position() + displacement;
    if (p.y <= groundY_) {
        p.y = groundY_;
        grounded_ = true;
        if (verticalSpeed_ < 0.0f) verticalSpeed_ = 0.0f;
    } else {
        grounded_ = false;
    }
    transform().setPosition(p);
}

void CharacterMotor::setCapsuleHeight(float h) {
    height_ = h;
    if (CharacterController* cc = getComponent<CharacterController>()) {
        // Feet stay where they are: the capsule shrinks from the top.
        cc->height = h;
        // The centre sits at half the height, so the bottom stays at the object's origin: 0.9 for
        // a height of 1.8, 0.55 for 1.1.
        cc->center = Vec3(cc->center.x, h * 0.5f, cc->center.z);
        cc->refresh();
    }
}

void CharacterMotor::animate() {
    Animator* a = animator_.get();
    if (!a) return;
    const auto& [speed, crouch, aim, dead] = places_.in(*a);
    a->setFloatAt(speed, speed_);
    a->setBoolAt(crouch, crouching_);
    a->setBoolAt(aim, zooming_ || firing_);
    a->setBoolAt(dead, !IsAlive);
}

void CharacterMotor::trigger(const char* name) {
    if (Animator* a = animator_.get()) a->setTrigger(name);
}

}  // namespace tg::game
