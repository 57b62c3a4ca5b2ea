// EngineSystem: a part of the engine (input, physics, tweens, animation, drawing, audio, the
// scenario runner...) that the engine owns and that takes turns in named phases of the frame.
//
// How to add an engine system:
//   1. Derive from EngineSystem and say which phases it runs in:
//          class Physics : public EngineSystem {
//          public:
//              explicit Physics(Engine& engine);      // the engine is passed first when it fits
//              PhaseSet phases() const override { return Phase::FixedStep | Phase::Transforms; }
//              void fixedStep(double dt) override;    // once per fixed step, dt of scaled time
//              void run(Phase phase) override;        // once a frame in each other phase it named
//          };
//   2. Add it to the engine once, where the run is put together (Runner.cpp, or a test):
//          Physics& physics = engine.add<Physics>();
//   3. Reach it from anywhere through the engine: `engine.get<Physics>()` (nullptr when absent),
//      or `Engine::current()->get<Physics>()` from a static facade.
// The engine destroys its systems after the scene's objects, in the reverse order they were
// added. Within one phase, systems run in the order they were added: two systems that must run
// in a given order belong in different phases, never in a construction order. A system need not
// derive from EngineSystem at all when it takes no turn (a service such as the preference store).
#pragma once

#include <cstdint>

namespace tg {

// The frame, in its fixed order. The engine's own work in a phase (starting components, their
// onUpdate, delayed calls and routines, onLateUpdate, releasing destroyed objects) comes before
// the systems' turns in that phase.
enum class Phase : std::uint8_t {
    SceneChange,  // a pending scene change has just taken effect (or none was pending)
    Start,        // onStart for every enabled component that has not started
    Events,       // sources hand over what happened since the last frame (window events, scripts)
    Input,        // the queued input is applied: keys, pointer, pads, on-screen controls
    FixedStep,    // zero or more fixed steps of scaled time: systems' fixedStep(dt)
    Contacts,     // after each fixed step: contact callbacks
    Update,       // onUpdate of every enabled component, then systems
    Routines,     // due delayed calls, then resumed routines
    Tweens,       // tweens advance (scaled or real time)
    Animation,    // animation is sampled
    LateUpdate,   // onLateUpdate
    Transforms,   // world transforms are brought up to date for drawing
    Draw,         // drawing (nothing in headless runs)
    Audio,        // sound is handed to the back end
    EndOfFrame,   // objects destroyed during the frame go away
    Count
};

inline constexpr int PhaseCount = static_cast<int>(Phase::Count);

// The name of a phase as the log and the tests write it ("FixedStep").
const char* phaseName(Phase phase);

// A set of phases.
class PhaseSet {
public:
    constexpr PhaseSet() = default;
    constexpr PhaseSet(Phase p) : bits_(bit(p)) {}  // NOLINT: a phase is a set of one
    constexpr bool has(Phase p) const { return (bits_ & bit(p)) != 0; }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr PhaseSet operator|(PhaseSet o) const { return PhaseSet(bits_ | o.bits_); }

private:
    constexpr explicit PhaseSet(std::uint32_t bits) : bits_(bits) {}
    static constexpr std::uint32_t bit(Phase p) { return std::uint32_t{1} << static_cast<int>(p); }
    std::uint32_t bits_ = 0;
};

constexpr PhaseSet operator|(Phase a, Phase b) { return PhaseSet(a) | PhaseSet(b); }

class EngineSystem {
public:
    EngineSystem() = default;
    EngineSystem(const EngineSystem&) = delete;
    EngineSystem& operator=(const EngineSystem&) = delete;
    virtual ~EngineSystem() = default;

    // The phases this system takes a turn in; asked once, when it is added.
    virtual PhaseSet phases() const = 0;
    // Its turn in `phase`, once a frame, for every phase it named but FixedStep.
    virtual void run(Phase /*phase*/) {}
    // One fixed step of `dt` seconds of scaled time (phase FixedStep); Contacts follows each.
    virtual void fixedStep(double /*dt*/) {}
    // The scene's objects are about to be destroyed: drop whatever belongs to them.
    virtual void sceneUnloading() {}
    // A new scene's objects exist (before any of them is woken).
    virtual void sceneLoaded() {}
    // Whether it draws a picture of every frame (a window's or an offscreen run's drawing). Work
    // that only the picture needs, such as turning a health bar to face the camera, is left
    // undone in runs that have no such system (Engine::drawsFrames).
    virtual bool drawsFrames() const { return false; }
};

}  // namespace tg
