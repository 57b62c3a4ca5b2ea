// Tweens: values that move from a start to an end over time along an ease, advanced once a frame
// after delayed calls and routines (step 7 of the frame). One TweenSystem per engine.
//
//   TweenSystem& tweens = *TweenSystem::current();
//   tweens.value(0, 300, 1.0f).ease(Ease::EaseInOutCubic).realTime().owner(*this)
//         .onUpdate([this](float v) { show(v); });
//   TweenId id = tweens.moveLocal(door, Vec3(0, 2, 0), 0.5f).delay(1).loop(Loop::PingPong);
//   tweens.cancel(id);
//
// Each maker starts a tween at once and returns a Tween, a small builder that sets the rest; keep
// its TweenId (not the builder) to ask about or cancel the tween later.
//
// - Start values of object and property tweens are read when the tween starts moving (after its
//   delay); a value tween goes from `from` to `to`.
// - The ease is linear unless set (punchScale starts with Ease::Punch).
// - Time is scaled (follows the global time scale) unless realTime() is asked. The delay runs
//   once, before the first leg.
// - Looping: Once; Restart (each leg from start to end); PingPong (there, then back along the
//   same curve played backwards). The count is the number of legs in all, each way of a
//   ping-pong counting as one; -1 is forever and never completes.
// - onUpdate gets the tween's number each frame it moves: the value for value and property
//   tweens, the eased progress (0 to 1) for object tweens. onComplete runs once, after the last
//   leg; a cancelled tween or one whose object went away never completes.
// - A tween whose object (or owner) is destroyed ends quietly; leaving a scene ends every tween.
// - A callback that throws is logged as an error and ends its own tween; the others go on.
// - A tween with no duration jumps to its end on its first frame and completes, whatever its
//   looping (a zero-length loop would never let the frame finish).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/tween/Ease.h"

namespace tg {

// Names one tween; a default one names none. Ids are never reused.
struct TweenId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const TweenId&) const = default;
};

enum class Loop { Once, Restart, PingPong };

class TweenSystem;

// The builder a maker returns. Each setter applies to its tween if it is still running.
class Tween {
public:
    Tween& ease(Ease e);
    Tween& delay(float seconds);
    Tween& loop(Loop mode, int legs = -1);
    // Real time ignores the global time scale (a pause menu's animations at time scale 0).
    Tween& realTime(bool on = true);
    // Ties the tween to an object or a component: it ends quietly when that goes, and
    // cancelAll() of the object reaches it.
    Tween& owner(Object& o);
    Tween& onUpdate(std::function<void(float)> fn);
    Tween& onComplete(std::function<void()> fn);

    TweenId id() const { return id_; }
    operator TweenId() const { return id_; }

private:
    friend class TweenSystem;
    Tween(TweenSystem& system, TweenId id) : system_(&system), id_(id) {}
    TweenSystem* system_;
    TweenId id_;
};

class TweenSystem : public EngineSystem {
public:
    explicit TweenSystem(Engine& engine);
    ~TweenSystem() override;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;
    static TweenSystem* current();

    // ---- makers ----
    Tween value(float from, float to, float duration);
    Tween move(GameObject& o, const Vec3& to, float duration);       // world position
    Tween moveLocal(GameObject& o, const Vec3& to, float duration);  // local position
    // Local Euler angles in degrees, each the short way round (350 to 20 turns thirty degrees).
    Tween rotateLocal(GameObject& o, const Vec3& eulerTo, float duration);
    Tween rotateLocal(GameObject& o, const Quat& to, float duration);       // local rotation, the short way
    Tween scale(GameObject& o, const Vec3& to, float duration);            // local scale
    // The scale swings about its start by up to about `amount` and comes back to it.
    Tween punchScale(GameObject& o, const Vec3& amount, float duration);
    // Any number the tween reads once (at its start) and writes every frame; `owner` is the
    // object or component the pair belongs to.
    Tween property(Object& owner, std::function<float()> get, std::function<void(float)> set, float to,
                   float duration);

    // ---- running tweens ----
    // Ends a tween at once, without completing it; an ended or unknown id is ignored.
    void cancel(TweenId id);
    // Ends every tween of `o` and of its components.
    void cancelAll(GameObject& o);
    // From its making until it ends, its delay included.
    bool isRunning(TweenId id) const;
    std::size_t count() const;

    PhaseSet phases() const override { return Phase::Tweens; }
    void run(Phase) override { advance(); }
    // Moves every tween on by the frame's step (the Tweens phase).
    void advance();
    void sceneUnloading() override;

private:
    friend class Tween;
    enum class Kind { Value, Move, MoveLocal, RotateEuler, RotateQuat, Scale, Property };
    struct Entry;

    Tween make(Kind kind, Object* target, float duration);
    // A tween of the object towards `to` (a position, Euler angles or a scale, by kind).
    Tween towards(Kind kind, GameObject& o, const Vec3& to, float duration);
    Entry* find(TweenId id) const;
    bool step(Entry& e);  // false once the tween is over
    void apply(Entry& e, float progress);
    void start(Entry& e, Object* target);

    Engine& engine_;
    std::vector<std::unique_ptr<Entry>> tweens_;  // in id order; ended ones go after each advance
    std::uint64_t nextId_ = 1;
    bool advancing_ = false;
};

}  // namespace tg
