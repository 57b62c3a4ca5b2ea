// Engine: owns the objects of the running scene (and those kept across scenes) and its systems,
// runs the frame in the phases of EngineSystem.h, and keeps the delayed calls, routines and scene
// changes.
//
// One frame, phase by phase (the engine's own work first, then the systems that named the phase):
//  SceneChange  a pending scene change takes effect (every onCreate/onEnable of the new scene
//               before any onStart)
//  Start        onStart for every enabled component that has not started
//  Events       window events and due scenario actions are handed over
//  Input        the queued input is applied
//  FixedStep    zero or more fixed steps of scaled time (Time.h), each followed by Contacts
//  Update       onUpdate
//  Routines     due delayed calls, then resumed routines
//  Tweens       tweens advance
//  Animation    animation is sampled
//  LateUpdate   onLateUpdate
//  Transforms   world transforms are brought up to date for drawing
//  Draw         drawing
//  Audio        sound
//  EndOfFrame   objects destroyed during the frame go away
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/LiveIndex.h"
#include "engine/core/Time.h"

namespace tg {

class Scene {
public:
    std::string name;
    std::string file;
    int buildIndex = -1;
    const std::vector<GameObject*>& roots() const { return roots_; }

private:
    friend class Engine;
    friend class GameObject;
    std::vector<GameObject*> roots_;
};

// What builds a scene's objects; returns false (having logged why) to refuse the change.
using SceneBuilder = std::function<bool(Engine&, Scene&)>;

struct RoutineEntry;

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine the frame loop is running (else the one made last of those alive); Time,
    // Random, the component helpers and the systems' static facades use it.
    static Engine* current() { return running_; }

    // ---- systems (see EngineSystem.h) ----
    // Makes a T (given the engine first when it takes one), owned by the engine, and returns it.
    // `add<Base, Impl>(...)` makes an Impl that `get<Base>()` finds. Adding a type the engine
    // already has replaces the old one (destroyed at the end of the frame when inside one).
    template <class T, class Impl = T, class... Args>
    Impl& add(Args&&... args);
    // Registers a T the caller made and keeps alive for as long as the engine lives (a test's
    // own ad network, say); found by get<T>() like any other, never destroyed by the engine.
    template <class T>
    T& use(T& borrowed);
    // The system of that type, or nullptr.
    template <class T>
    T* get() const;
    // Takes the system of that type out (destroyed at the end of the frame when inside one).
    template <class T>
    void remove() { removeSystem(systemKey<T>()); }
    // Whether a system that draws every frame is in (EngineSystem::drawsFrames): headless runs
    // and benches draw nothing, and what only the picture needs can be left undone there.
    bool drawsFrames() const { return drawers_ > 0; }

    // ---- objects ----
    // A new, active object at the scene root (or under `parent`).
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    // A copy of `original` and its whole subtree; references inside the subtree point at the copies.
    GameObject& spawn(GameObject& original, GameObject* parent = nullptr);
    GameObject& spawn(GameObject& original, const Vec3& position, const Quat& rotation, GameObject* parent = nullptr);
    // At the end of this frame, or `delay` seconds of game time from now.
    void destroy(GameObject& object, double delay = 0.0);
    void destroy(Component& component);
    // At once: callbacks run and references read empty now; the memory goes at the end of the frame.
    void destroyNow(GameObject& object);
    // A root object that survives scene changes.
    void keepAcrossScenes(GameObject& object);

    // ---- templates' objects (not in any scene, never active, only copied) ----
    GameObject& createPrototype(std::string name, GameObject* parent = nullptr);

    // ---- finding (active objects only unless asked) ----
    // Finding by type or tag reads lists the engine keeps as things are enabled and disabled
    // (LiveIndex.h), in scene order; only includeInactive walks the scene.
    GameObject* find(std::string_view nameOrPath) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const;
    // The enabled components of type T (or derived from it) on active objects, in scene order.
    // Valid until something is next enabled, disabled, created or destroyed.
    template <class T>
    LiveOf<T> liveComponents() const;
    // Changes whenever a live list or the scene order may have changed: what a cache of them
    // (the interface's drawing list, say) compares against.
    std::uint64_t liveStamp() const {
        syncOrder();
        return live_.stamp();
    }
    // A component's place in scene order, as numbered when the live lists were last read.
    static std::uint32_t sceneOrder(const Component& c) { return c.order_; }
    // Every live object of the scene and the kept ones, in scene order.
    void forEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive = true) const;

    // ---- messages ----
    // To every component of `target` that handles `message`. With `required`, no receiver is an
    // error record. Inactive objects receive nothing.
    bool sendMessage(GameObject& target, std::string_view message, const std::any& arg = {}, bool required = true);
    // The same, to `target` and then each of its ancestors.
    bool sendMessageUpwards(GameObject& target, std::string_view message, const std::any& arg = {},
                            bool required = true);

    // ---- frame ----
    void frame(double realDelta);
    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }

    // ---- scenes ----
    Scene& scene() { return *scene_; }
    // Takes effect at the start of the next frame.
    void requestSceneChange(std::string name, int buildIndex, std::string file, SceneBuilder builder);
    bool sceneChangePending() const { return static_cast<bool>(pending_); }
    // Runs a pending change now (before the first frame); inside a frame it waits for the next one.
    bool applyPendingSceneChange();
    // While a builder runs, objects get no callbacks; they all come when the build finishes.
    bool building() const { return building_; }

    // ---- delayed calls and routines (Component forwards here) ----
    void invoke(Component& target, std::string_view operation, double delay);
    void cancelInvoke(Component& target, std::string_view operation);  // empty: all of them
    bool isInvoking(const Component& target, std::string_view operation) const;
    void startRoutine(Component& owner, Routine routine, std::string_view name);
    void stopRoutines(Component& owner, std::string_view name);  // empty name: all
    bool isRoutineRunning(const Component& owner, std::string_view name) const;
    std::size_t routineCount() const;
    std::size_t delayedCallCount() const { return calls_.size(); }

    // Runs a callback of a component, logging (not propagating) what it throws.
    template <class F>
    void guarded(Component& c, std::string_view what, F&& f);
    void reportFailure(Component& c, std::string_view what, const char* message);

    // ---- internals the GameObject uses ----
    void structureChanged() {
        orderDirty_ = true;
        appendOnly_ = false;
    }
    // `root` was just made a root of the scene, its last: unless the structure changed otherwise,
    // the order grows by its subtree at the scene's end instead of being numbered afresh.
    void rootAdded(GameObject& root);
    // A component was attached to `o`: a root added since the order was numbered takes it along.
    void componentAdded(GameObject& o);
    // c, not started yet, was switched on: it may be due its start at the next start step.
    void startMayBeDue(Component& c) {
        startPending_ = true;
        woken_.push_back(c.handle());
    }
    void activate(Component& c);    // onCreate if new, onEnable if enabled
    void deactivate(Component& c);  // onDisable if enabled; ends its routines
    // Whether c's onEnable has run (and its onDisable not yet): c is live from then on.
    void markEnabled(Component& c, bool on);
    void activeChanged(GameObject& o);  // o became active in the hierarchy or stopped being
    void tagChanged(GameObject& o);

private:
    friend class GameObject;
    struct DelayedCall {
        Handle target;
        std::string operation;
        double due;
        std::uint64_t seq;
    };
    struct PendingScene {
        std::string name;
        int buildIndex;
        std::string file;
        SceneBuilder builder;
    };

    GameObject& adopt(std::unique_ptr<GameObject> obj, GameObject* parent);
    void addRoot(GameObject& obj);
    void removeRoot(GameObject& obj);
    void destroyRoots(std::vector<GameObject*>& roots);
    GameObject& copyTree(GameObject& original, GameObject* parent, std::vector<std::pair<Handle, Handle>>& map);
    void destroySubtree(GameObject& obj);
    void releaseDead();
    void startPhase();
    void runDelayedCalls();
    void resumeRoutines();
    void resume(RoutineEntry& e);
    void unloadScene();
    const std::vector<Component*>& order() const;
    // Numbers in scene order the components of `roots` and below, onto the end of the lists.
    void walkOrder(const std::vector<GameObject*>& roots, std::uint32_t& objects) const;
    // Scene order numbered afresh if the structure changed since it last was.
    void syncOrder() const {
        if (orderDirty_ || !order_) order();
    }
    template <class F>
    void eachSystem(F&& f);
    // One address per type, cheaper to compare than type_info.
    template <class T>
    static const void* systemKey() {
        static const char key = 0;
        return &key;
    }
    struct SystemSlot {
        const void* type;
        std::shared_ptr<void> owned;  // type-erased owner of the system
        void* object = nullptr;       // the system as the type it was added as
        EngineSystem* system = nullptr;  // null for a service that takes no turns
    };
    void installSystem(SystemSlot slot);
    void removeSystem(const void* type);
    void* findSystem(const void* type) const;
    void runSystems(Phase phase);
    void runFixedSteps();
    void updateComponents(bool late);
    void releaseDestroyed();

    Clock clock_;
    std::unique_ptr<Scene> scene_;
    std::vector<GameObject*> kept_;                 // roots kept across scene changes
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<std::unique_ptr<GameObject>> prototypes_;
    std::vector<std::pair<Handle, double>> destroyQueue_;  // object, due game time
    std::vector<Component*> componentQueue_;
    bool anyDead_ = false;
    std::vector<DelayedCall> calls_;
    std::vector<DelayedCall> dueCalls_;  // taken out of calls_ while this frame's run
    std::uint64_t callSeq_ = 0;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<SystemSlot> systems_;  // in the order they were added
    std::vector<EngineSystem*> phaseSystems_[PhaseCount];
    int drawers_ = 0;  // systems in that draw every frame
    std::vector<std::shared_ptr<void>> retired_;  // systems taken out mid-frame
    std::unique_ptr<PendingScene> pending_;
    bool building_ = false;
    bool inFrame_ = false;  // between steps 2 and 10 of a frame
    bool startPending_ = false;  // something was switched on or enabled since the last start step
    std::vector<Handle> woken_;  // what, in the order they were switched on (some more than once)
    mutable std::shared_ptr<std::vector<Component*>> order_;    // every component, in scene order
    mutable std::shared_ptr<std::vector<Component*>> updaters_;  // those with an onUpdate of their own
    mutable std::shared_ptr<std::vector<Component*>> lateUpdaters_;
    mutable std::shared_ptr<std::vector<Component*>> lateUndrawn_;  // those less the picture's own
    mutable bool orderDirty_ = true;
    // The only change since the order was numbered: these roots were added at the scene's end.
    mutable bool appendOnly_ = false;
    mutable std::vector<GameObject*> addedRoots_;
    // Where the scene's own roots end in the lists (the kept roots follow), and their objects' count.
    mutable std::size_t sceneEnd_ = 0, sceneUpdatersEnd_ = 0, sceneLateEnd_ = 0, sceneUndrawnEnd_ = 0;
    mutable std::uint32_t sceneObjects_ = 0;
    mutable LiveIndex live_;
    static Engine* running_;  // what current() answers
};

// A routine the scheduler owns.
struct RoutineEntry {
    Handle owner;
    std::string name;
    Routine::Handle top;
    std::coroutine_handle<> leaf;  // innermost awaited routine, resumed when the wait is over
    WaitKind wait = WaitKind::None;
    double until = 0.0;
    std::uint64_t frameAwaited = 0;
    bool stopped = false;
    bool running = false;
};

// ---- templates ----

template <class F>
void Engine::guarded(Component& c, std::string_view what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        reportFailure(c, what, e.what());
    }
}

template <class F>
void Engine::eachSystem(F&& f) {
    // By index: a system's hook may add another.
    for (std::size_t i = 0; i < systems_.size(); ++i)
        if (EngineSystem* sys = systems_[i].system) f(*sys);
}

template <class T, class Impl, class... Args>
Impl& Engine::add(Args&&... args) {
    static_assert(std::is_base_of_v<T, Impl>, "add<T, Impl>: Impl must be a T");
    std::shared_ptr<Impl> made;
    if constexpr (std::is_constructible_v<Impl, Engine&, Args...>)
        made = std::make_shared<Impl>(*this, std::forward<Args>(args)...);
    else
        made = std::make_shared<Impl>(std::forward<Args>(args)...);
    Impl& ref = *made;
    SystemSlot slot{systemKey<T>(), made, static_cast<T*>(&ref), nullptr};
    if constexpr (std::is_base_of_v<EngineSystem, Impl>) slot.system = &ref;
    installSystem(std::move(slot));
    return ref;
}

template <class T>
T& Engine::use(T& borrowed) {
    SystemSlot slot{systemKey<T>(), nullptr, &borrowed, nullptr};
    if constexpr (std::is_base_of_v<EngineSystem, T>) slot.system = &borrowed;
    installSystem(std::move(slot));
    return borrowed;
}

template <class T>
T* Engine::get() const {
    return static_cast<T*>(findSystem(systemKey<T>()));
}

template <class T>
LiveOf<T> Engine::liveComponents() const {
    static_assert(std::is_base_of_v<Component, T>, "liveComponents<T>: T must be a component");
    static const std::size_t view = LiveIndex::newView();
    syncOrder();
    LiveIndex::Matcher isT = [](Component& c) {
        if constexpr (std::is_same_v<T, Component>)
            return true;
        else
            return dynamic_cast<T*>(&c) != nullptr;
    };
    return LiveOf<T>(live_.components(view, isT));
}

template <class T>
T* Engine::findObjectOfType(bool includeInactive) const {
    if (!includeInactive) return liveComponents<T>().front();
    T* found = nullptr;
    forEachObject(
        [&](GameObject& o) {
            if (found) return;
            if (!includeInactive && !o.activeInHierarchy()) return;
            for (auto& c : o.components())
                if (c->alive() && (includeInactive || c->enabled()))
                    if (T* t = dynamic_cast<T*>(c.get())) {
                        found = t;
                        return;
                    }
        },
        includeInactive);
    return found;
}

template <class T>
std::vector<T*> Engine::findObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive) {
        LiveOf<T> live = liveComponents<T>();
        out.reserve(live.size());
        for (T* t : live) out.push_back(t);
        return out;
    }
    forEachObject(
        [&](GameObject& o) {
            if (!includeInactive && !o.activeInHierarchy()) return;
            for (auto& c : o.components())
                if (c->alive() && (includeInactive || c->enabled()))
                    if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        },
        includeInactive);
    return out;
}

}  // namespace tg
